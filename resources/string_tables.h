// Lookups into the generated string tables. Texts are CP932 bytes, not NUL-terminated views.
#pragma once
#include <string_view>

// Engine message table: engine error n is text n+1; the 700s are status and hint texts. The
// numbers callers pass have names in "resources/engine_message_ids.h", generated with the table.
std::string_view EngineStringResource(unsigned id);

// Driver API texts: error and stop-cause texts n (1 to 26) in Japanese, n + 100 in English.
std::string_view DriverStringResource(unsigned id);
