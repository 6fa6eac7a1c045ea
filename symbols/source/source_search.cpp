// Where a source file is found: the table of files already located (or known missing), the
// loaded program's directory, the current directory and the search path of VNSRC or -SD.
//
// Every path is built in a buffer of kSourcePathSize bytes. A path that would not fit is not
// tried at all: cutting it could name another, existing file. A name as the debugging
// information spells it is looked up case-insensitively by the host file layer when the exact
// name is missing, and a module's own spelling is tried for its upper-cased name.
#include <cctype>
#include <cstring>

#include "engine/host_os/host_os_services.h"
#include "engine/settings/settings.h"
#include "engine/settings/shared_buffers.h"
#include "symbols/load_command.h"
#include "symbols/readers/object_file.h"
#include "symbols/source/source_files.h"
#include "symbols/storage/modules_lines.h"
#include "symbols/storage/name_pool.h"

char LoadedProgramDirectory[kLoadNameBufferSize] = "";

namespace {

constexpr int16_t kEntryFree = -1;

// The search state: the located files, the rotation counter where each scan starts, and the
// list of directories being gone through. The list is kept in a buffer of the search's own, so
// that a search never overwrites the texts the window side hands over in TextExchangeBuffer.
struct SourceSearchState {
  SourceFileCacheEntry cache[kSourceFileCacheEntries];
  uint32_t rotation = 0;
  char value[kSourcePathTextSize] = {};  // the last GetEnvironmentValue
  const char* list = nullptr;            // the list being gone through, null when none
  size_t list_cursor = 0;
};
SourceSearchState g_search;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Joins a directory and a name into `out`; false (and nothing built) when it would not fit.
bool JoinPath(const char* directory, const char* name, char* out, size_t size) {
  const size_t d = std::strlen(directory);
  const size_t n = std::strlen(name);
  if (d + n + 1 > size) return false;
  std::memcpy(out, directory, d);
  std::memcpy(out + d, name, n + 1);
  return true;
}

// The name as the object file spelled it when a module of that (upper-cased) name exists: on
// this host the spelling finds the file without the case-insensitive look-up.
const char* ModuleSpelling(const char* name, char* out, size_t size) {
  const uint32_t saved_module = CurrentModuleIndex;
  const uint16_t saved_fallback = ModuleFallbackMatch;
  const ModuleRecord* module = FindModuleByFileName(name, 0);
  const bool exact = module && !ModuleFallbackMatch;
  CurrentModuleIndex = saved_module;
  ModuleFallbackMatch = saved_fallback;
  if (!exact) return name;
  char spelled[kModuleNameSize];
  GetNameText(module->spelling ? module->spelling : module->name, spelled, sizeof spelled);
  // A spelling with another length is another name; the upper-cased one is tried as given.
  if (std::strlen(spelled) != std::strlen(name) || std::strlen(spelled) + 1 > size) return name;
  std::memcpy(out, spelled, std::strlen(spelled) + 1);
  return out;
}

int32_t OpenForReading(const char* path) { return OpenHostFile(path, 0); }

}  // namespace

void ResetSourceFileCache() {
  for (SourceFileCacheEntry& entry : g_search.cache) {
    entry.name_part = kEntryFree;
    entry.requested[0] = '\0';
    entry.full_path[0] = '\0';
    entry.use_count = 0;
    entry.not_found = 0;
  }
  g_search.rotation = 0;
  g_search.list = nullptr;
  g_search.list_cursor = 0;
}

const SourceFileCacheEntry& SourceFileCacheEntryAt(int index) {
  return g_search.cache[index % kSourceFileCacheEntries];
}

const char* GetEnvironmentValue(const char* name) {
  if (SourcePathText[0] && std::strlen(name) == 5) {
    bool vnsrc = true;
    for (int i = 0; i < 5; ++i)
      vnsrc = vnsrc && std::toupper(static_cast<unsigned char>(name[i])) == "VNSRC"[i];
    if (vnsrc) {
      CopyText(g_search.value, sizeof g_search.value, SourcePathText);
      return g_search.value;
    }
  }
  const size_t length = std::strlen(name);
  for (char** entry = GetEnvironmentBlock(); entry && *entry; ++entry) {
    const char* text = *entry;
    const char* equals = std::strchr(text, '=');
    if (!equals || static_cast<size_t>(equals - text) != length) continue;
    bool same = true;
    for (size_t i = 0; i < length && same; ++i) {
      same = std::toupper(static_cast<unsigned char>(text[i])) ==
             std::toupper(static_cast<unsigned char>(name[i]));
    }
    if (!same) continue;
    const char* value = equals + 1;
    while (*value && static_cast<unsigned char>(*value) <= ' ') ++value;
    // A value that does not fit is refused: a cut list could end in part of a directory's name.
    if (std::strlen(value) + 1 > sizeof g_search.value) return nullptr;
    CopyText(g_search.value, sizeof g_search.value, value);
    return g_search.value;
  }
  return nullptr;
}

void BeginSearchPath(const char* variable) {
  g_search.list = GetEnvironmentValue(variable);
  g_search.list_cursor = 0;
}

const char* NextSearchPathEntry(char* buffer) {
  for (;;) {
    if (!g_search.list) return nullptr;
    const char* p = g_search.list + g_search.list_cursor;
    while (IsBlank(*p)) ++p;
    if (*p == '\0') {
      g_search.list = nullptr;
      return nullptr;
    }
    const char* end = p;
    while (*end && *end != ';' && *end != '\r' && *end != '\n') ++end;
    const char* next = end;
    if (*next == '\r' && next[1] == '\n') ++next;
    if (*next) ++next;
    g_search.list_cursor = static_cast<size_t>(next - g_search.list);
    size_t length = static_cast<size_t>(end - p);
    while (length > 0 && IsBlank(p[length - 1])) --length;
    // Two separators in a row name the current directory.
    if (length == 0) {
      buffer[0] = '\0';
      return buffer;
    }
    const char last = p[length - 1];
    const bool needs_separator = last != ':' && last != '\\' && last != '/';
    if (length + (needs_separator ? 1 : 0) + 1 > kSourcePathSize) continue;  // too long: skipped
    std::memcpy(buffer, p, length);
    if (needs_separator) buffer[length++] = '\\';
    buffer[length] = '\0';
    return buffer;
  }
}

int32_t SearchSourcePath(const char* name, const char* variable, SourceFileCacheEntry* entry) {
  char directory[kSourcePathSize];
  char path[kSourcePathSize];
  BeginSearchPath(variable);
  while (NextSearchPathEntry(directory)) {
    if (!JoinPath(directory, name, path, sizeof path)) continue;
    int32_t handle = OpenForReading(path);
    if (handle < 0) continue;
    if (entry) {
      std::memcpy(entry->full_path, path, sizeof path);
      entry->name_part = static_cast<int16_t>(std::strlen(directory));
      entry->use_count = 1;
      entry->not_found = 0;
    }
    g_search.list = nullptr;
    return handle;
  }
  if (entry) {
    // Only a name that fits is remembered as missing; a longer one is looked for every time.
    if (CopyText(entry->full_path, sizeof entry->full_path, name)) {
      entry->name_part = 0;
      entry->use_count = 1;
      entry->not_found = 1;
    } else {
      entry->name_part = kEntryFree;
      entry->full_path[0] = '\0';
    }
  }
  return -1;
}

int32_t OpenSourceFile(const char* requested) {
  CloseReaderFiles();
  if (!requested || !*requested || std::strlen(requested) + 1 > kSourcePathSize) return -1;

  // 1. The located files, from the rotation counter on. The replacement candidate is a free
  // entry (the last one met), else the least used one (the first of equal counts).
  SourceFileCacheEntry* candidate = nullptr;
  SourceFileCacheEntry* least_used = nullptr;
  for (int k = 0; k < kSourceFileCacheEntries; ++k) {
    SourceFileCacheEntry& entry =
        g_search.cache[(g_search.rotation + static_cast<uint32_t>(k)) % kSourceFileCacheEntries];
    if (entry.name_part == kEntryFree) {
      candidate = &entry;
      continue;
    }
    if (std::strcmp(entry.requested, requested) == 0) {
      if (entry.not_found) return -1;
      int32_t handle = OpenForReading(entry.full_path);
      if (handle >= 0) {
        ++entry.use_count;
        return handle;
      }
      // Gone since it was located: forgotten, and not taken for the new entry in this scan.
      entry.name_part = kEntryFree;
      entry.requested[0] = '\0';
      entry.full_path[0] = '\0';
      entry.use_count = 0;
      continue;
    }
    if (!least_used || entry.use_count < least_used->use_count) least_used = &entry;
  }
  if (!candidate) candidate = least_used;
  // 2. Nothing found: the next scan starts one entry further.
  ++g_search.rotation;

  char spelled[kSourcePathSize];
  const char* name = ModuleSpelling(requested, spelled, sizeof spelled);

  // 3. The loaded program's directory, for a name without a drive letter.
  char path[kSourcePathSize];
  if (LoadedProgramDirectory[0] && name[1] != ':' &&
      JoinPath(LoadedProgramDirectory, name, path, sizeof path)) {
    int32_t handle = OpenForReading(path);
    if (handle >= 0) return handle;
  }
  // 4. The name itself, relative to the current directory.
  int32_t handle = OpenForReading(name);
  if (handle >= 0) return handle;
  // 5. With -XGX only the file part is searched for.
  if (CompilerKind == kToolChainGnu && StripModulePaths) name = FileNamePart(name);
  // 6. The search path; the candidate entry learns where the file is, or that it is missing.
  if (candidate) {
    candidate->name_part = kEntryFree;
    candidate->full_path[0] = '\0';
  }
  handle = SearchSourcePath(name, "VNSRC", candidate);
  // The entry is found again by the name as it was asked for.
  if (candidate && candidate->name_part != kEntryFree)
    std::memcpy(candidate->requested, requested, std::strlen(requested) + 1);
  return handle;
}
