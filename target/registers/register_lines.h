// The Register window's side of the register engine: its layout, the text of each line and the
// edits on a line.
#pragma once
#include <cstddef>

#include "target/registers/register_facade.h"
