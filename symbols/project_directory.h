// The project directory: the directory in which the file commands look for a relative name.
//
// The project file's "%DIR" section sets it at start-up (the current directory for "@Current"),
// a program load sets it to the program's directory, and the exit writes it back. The program
// of L, output redirection and the memory images complete their file names with it.
#pragma once
#include <cstddef>
#include <string>

#include "engine/window_records.h"
#include "symbols/load_facade.h"

// ProjectDirectory (kProjectDirectorySize: engine/window_records.h): symbols/load_facade.h.

// When ProjectDirectory is not empty and `name` is relative (it begins with '.', or has neither
// a drive letter nor a leading '\' or '/'), puts the directory and a separator in front of it (no separator when the directory already ends in one). 1 when the
// name was changed.
int PrefixProjectDirectory(std::string& name);
// The same with another directory in front (an empty one changes nothing).
int PrefixDirectory(std::string& name, const std::string& directory);
// The same on a buffer of `size` bytes: false, and the name as it was, also when the result
// would not fit.
bool PrefixProjectDirectory(char* name, size_t size);
// A load makes its program's directory the project's, made absolute. An empty directory (a name
// without one) or one that does not fit leaves the project directory as it was.
void SetProjectDirectory(const char* directory);
