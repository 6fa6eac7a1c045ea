// Where the commands look for the files they are given by a relative name (the program of L,
// the files of output redirection and of the memory images).
//
// Until the project file and the source search path exist, that is the current directory: a
// relative name gets it in front, so that the loaded program's name is a full one.
#pragma once
#include <cstddef>

// Puts the project directory in front of a relative name (one that begins with '.', or has
// neither a drive letter nor a leading '\' or '/'). True when the name changed; false also when
// the result would not fit into `size` bytes (the name then stays as it was).
bool PrefixProjectDirectory(char* name, size_t size);
// A load makes its program's directory the project's. The current directory stays where names
// are looked up for now.
void SetProjectDirectory(const char* directory);
