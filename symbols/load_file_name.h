// The file name a load opens: the extension rules of the tool chains and the project directory,
// and the directory part that the source search starts from.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr char kCwExtension[] = ".elf";       // -XCW tries it first
inline constexpr char kDefaultExtension[] = ".out";  // every other name without an extension

// The extension of a name: the text after the last '.' of its file-name part; null when there
// is none.
const char* LoadFileExtension(const char* name);
// Completes the typed name in place: -XCW tries the name with ".elf" appended (unless its
// extension begins with "ELF") in the project directory and takes it when that file exists;
// otherwise a name without an extension gets ".out". The project directory then goes in front
// of a relative name (when the full name fits). False when the name with its extension would
// not fit into `size` bytes.
bool CompleteLoadFileName(char* name, size_t size, uint16_t compiler_kind);
// The file a load of a typed name opens: the name completed as above; when no such file exists
// and the name is relative, the name completed against the current directory instead, when
// that file exists there. A name still relative then gets the current directory in front, so
// that a reload opens the same file wherever the directories have gone since. False when the
// name does not fit into `size` bytes.
bool ResolveLoadFileName(char* name, size_t size, uint16_t compiler_kind);
// True when the file can be opened for reading.
bool LoadFileExists(const char* name);
// The directory part of a name with its trailing separator ("" when it has none).
void LoadFileDirectory(const char* name, char* out, size_t size);
