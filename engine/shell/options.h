// The engine's command-line options.
#pragma once
#include <string>

struct EngineOptionResult {
  bool ok = true;
  size_t error_offset = 0;  // where the bad option starts in the text
};

// Parses the option text (blank-separated words; the first word that does not begin with '-'
// and everything after it become the program to load). Sets the settings words; stops at the
// first bad option. The -SD text is collected into `source_path`.
EngineOptionResult ParseEngineOptions(const std::string& text, std::string& source_path);

// The error box text for a bad option: the selected language's prefix, then the rest of the
// option text from the bad option on.
std::string IllegalOptionText(const std::string& text, size_t error_offset);

// Line speed of -BPS, -GPS and -COM: returns LinkBaud, or -1 for a speed that is not allowed.
int LineSpeedToLinkBaud(unsigned long speed);
