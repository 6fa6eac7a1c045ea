// The compilation-directory table of -XGX: for each compilation unit with a DW_AT_comp_dir, the
// ".debug_line" offset of its line program and the directory it was compiled in, in the order of
// the units. The line readers look a unit's directory up by that offset and give the modules of
// the unit the directory their sources are found in.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr uint32_t kNoLineOffset = 0xFFFFFFFF;

// Empties the table (the DWARF 2 reader starts so; the source-information reader frees it at
// its end).
void ClearCompilationDirectories();
// Appends an entry; the directory keeps a '\' appended when it ends in neither '/' nor '\'.
void AddCompilationDirectory(uint32_t line_offset, std::string_view directory);
size_t CompilationDirectoryCount();

// A walk forward through the table, unit by unit.
struct CompilationDirectoryWalk {
  size_t next = 0;
};
// The directory of the unit whose line program starts at `line_offset`: entries with a smaller
// offset are passed, one with a larger offset stops the walk without a match (null) and is
// looked at again for the next unit.
const char* FindCompilationDirectory(CompilationDirectoryWalk& walk, uint32_t line_offset);

// Splits a source file name of the line information into the module's name and directory
// (-XGX): an absolute name ('\' or '/' first, or a drive letter, ':' and a separator) gives its
// own directory part and its file part; a relative one, when the unit has a compilation
// directory, that directory followed by its own directory part, and its file part; otherwise no
// directory and the whole name.
struct ModuleNameParts {
  std::string name;
  std::string directory;
  bool has_directory = false;
};
ModuleNameParts SplitModuleName(std::string_view file_name, const char* unit_directory);
