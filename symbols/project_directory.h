// The project directory: the directory in which the file commands look for a relative name.
//
// The project file's "%DIR" section sets it at start-up (the current directory for "@Current"),
// a program load sets it to the program's directory (SetProjectDirectory), and the exit writes
// it back. Output redirection and the image and load commands complete their file names with
// it.
#pragma once
#include <cstddef>
#include <string>

inline constexpr size_t kProjectDirectorySize = 256;  // with its NUL
extern char ProjectDirectory[kProjectDirectorySize];

// When ProjectDirectory is not empty and `name` is relative (it begins with '.', or has neither
// a drive letter nor a leading '\' or '/'), puts the directory and a separator in front of it
// (no separator when the directory already ends in one). 1 when the name was changed.
int PrefixProjectDirectory(std::string& name);
// The same on a name buffer of `size` bytes. -1 (and the name as it was) when the completed
// name would not fit: a cut name could be another file's.
int PrefixProjectDirectory(char* name, size_t size);
// ProjectDirectory := `directory` made absolute (it becomes the current directory for a moment
// and the current directory is read back; the previous one is restored). 0 done; -1 when the
// directory cannot be entered or its absolute form does not fit (ProjectDirectory is then
// left as it was).
int SetProjectDirectory(const char* directory);
