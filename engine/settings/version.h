// The program's version texts: product name, file version and copyright.
#pragma once

constexpr int kProductNameSize = 64;
constexpr int kFileVersionSize = 16;
constexpr int kCopyrightSize = 128;

struct VersionTextsType {
  char product_name[kProductNameSize];
  char file_version[kFileVersionSize];
  char copyright[kCopyrightSize];
};
extern VersionTextsType VersionTexts;

// Fills VersionTexts from the build's version (the window side calls it at start-up).
void LoadVersionTexts();
