// The project directory: the directory in which the file commands look for a relative name.
//
// The project file's "%DIR" section sets it at start-up (the current directory for "@Current"),
// a program load sets it to the program's directory, and the exit writes it back. Output
// redirection completes its file names with it now; the source reader and the image and load
// commands do the same once they exist.
#pragma once
#include <cstddef>
#include <string>

inline constexpr size_t kProjectDirectorySize = 256;  // with its NUL
extern char ProjectDirectory[kProjectDirectorySize];

// When ProjectDirectory is not empty and `name` is relative (it begins with '.', or has neither
// a drive letter nor a leading '\' or '/'), puts the directory and a separator in front of it
// (no separator when the directory already ends in one). 1 when the name was changed.
int PrefixProjectDirectory(std::string& name);
