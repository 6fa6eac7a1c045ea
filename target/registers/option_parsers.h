// The keyword matcher and value parsers that the option dialogs and the register engine share:
// register names are matched like option keywords, register values are read like the dialogs'
// hexadecimal fields (MatchOptionKeyword, ParseHex64Argument, ParseMaskedWord64), declared in
// target/registers/option_parser_facade.h, which the option dialogs see.
#pragma once
#include "target/registers/option_parser_facade.h"
