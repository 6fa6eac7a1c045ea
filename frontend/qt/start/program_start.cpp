// The program's start before any window exists.
#include "frontend/qt/start/program_start.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "engine/settings/shared_buffers.h"

std::string DirectoryOfProgram(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  std::string_view directory = path.substr(0, slash + 1);
  // A directory that does not fit is no directory at all: a cut one would name another.
  if (directory.size() >= sizeof ProgramDirectory) return {};
  return std::string(directory);
}

void SetProgramDirectoryFromExecutable() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  std::string directory = n > 0 ? DirectoryOfProgram(std::string_view(path, size_t(n))) : "";
  CopyText(ProgramDirectory, sizeof ProgramDirectory, directory.c_str());
}

namespace {

bool StartsWithOption(std::string_view argument, std::string_view option) {
  if (argument.size() < option.size()) return false;
  for (size_t i = 0; i < option.size(); ++i) {
    char c = argument[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != option[i]) return false;
  }
  return true;
}

// Where the value of the option found at `at` (of `length` bytes) ends, blanking the option and
// its value. False for a quoted value without its closing quote.
bool TakeOptionValue(std::string& tail, size_t at, size_t length, std::string* value) {
  size_t start = at + length;
  size_t end;
  size_t blank_end;
  if (start < tail.size() && tail[start] == '"') {
    size_t close = tail.find('"', start + 1);
    if (close == std::string::npos) return false;
    *value = tail.substr(start + 1, close - start - 1);
    blank_end = close + 1;
  } else {
    end = start;
    while (end < tail.size()) {
      unsigned char c = static_cast<unsigned char>(tail[end]);
      if (c <= 0x20 || c >= 0x80) break;
      ++end;
    }
    *value = tail.substr(start, end - start);
    blank_end = end;
  }
  for (size_t i = at; i < blank_end; ++i) tail[i] = ' ';
  return true;
}

// The first "-D" that starts a word (any case), or npos.
size_t FindDirectoryOption(std::string_view tail) {
  for (size_t i = 0; i + 1 < tail.size(); ++i) {
    if (tail[i] != '-' || (tail[i + 1] != 'D' && tail[i + 1] != 'd')) continue;
    if (i == 0 || static_cast<unsigned char>(tail[i - 1]) <= 0x20) return i;
  }
  return std::string_view::npos;
}

}  // namespace

std::string JoinCommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (i > 0) tail += ' ';
    size_t option = StartsWithOption(argument, "-D") ? 2 : StartsWithOption(argument, "@") ? 1 : 0;
    std::string_view value = std::string_view(argument).substr(option);
    bool needs_quotes = option > 0 && !value.empty() && value.front() != '"' &&
                        value.find_first_of(" \t") != std::string_view::npos;
    if (needs_quotes) {
      tail += argument.substr(0, option);
      tail += '"';
      tail += value;
      tail += '"';
    } else {
      tail += argument;
    }
  }
  return tail;
}

ParsedCommandTail ParseCommandTail(std::string_view tail_text) {
  ParsedCommandTail parsed;
  std::string tail(tail_text);
  size_t at = FindDirectoryOption(tail);
  if (at != std::string::npos && !TakeOptionValue(tail, at, 2, &parsed.directory)) {
    parsed.missing_quote = true;
    parsed.rest = std::string(tail_text);
    return parsed;
  }
  at = tail.find('@');
  if (at != std::string::npos && !TakeOptionValue(tail, at, 1, &parsed.argument_file)) {
    parsed.missing_quote = true;
    parsed.rest = std::string(tail_text);
    return parsed;
  }
  parsed.rest = std::move(tail);
  return parsed;
}

void SetEngineCommandText(const ParsedCommandTail& parsed) {
  TextExchangeBuffer[0] = '\0';
  if (parsed.rest.empty() && parsed.argument_file.empty()) return;
  std::string text = " " + parsed.rest + " ";
  CopyText(TextExchangeBuffer, sizeof TextExchangeBuffer, text.c_str());
}

bool AppendArgumentFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) return false;
  // Only what fits into the buffer can be used; the rest of a larger file is not read.
  std::string text;
  char chunk[4096];
  while (text.size() < kTextExchangeBufferSize && file.read(chunk, sizeof chunk).gcount() > 0)
    text.append(chunk, static_cast<size_t>(file.gcount()));
  if (file.bad()) return false;
  bool whole = text.size() < kTextExchangeBufferSize || file.peek() == EOF;
  if (whole && !text.empty() && text.back() == '\x1A') text.pop_back();
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] == '\r' && text[i + 1] == '\n') text[i] = text[i + 1] = ' ';
  }
  // NUL bytes would end the engine's text early: the file's text stands as blanks there.
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  text += ' ';
  size_t used = strnlen(TextExchangeBuffer, sizeof TextExchangeBuffer);
  size_t room = sizeof TextExchangeBuffer - 1 - used;
  size_t n = std::min(room, text.size());
  std::memcpy(TextExchangeBuffer + used, text.data(), n);
  TextExchangeBuffer[used + n] = '\0';
  return true;
}

std::string InstanceLockDirectory() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st{};
  if (runtime && *runtime == '/' && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
      st.st_uid == getuid())
    return runtime;
  const char* temporary = std::getenv("TMPDIR");
  std::string base = temporary && *temporary == '/' ? temporary : "/tmp";
  std::string directory = base + "/vantrel-" + std::to_string(getuid());
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Someone else's folder, or a link to one, must not hold the lock (nor take our files).
  if (lstat(directory.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return {};
  return directory;
}

SingleInstanceLock::~SingleInstanceLock() {
  if (fd_ >= 0) close(fd_);
}

bool SingleInstanceLock::Acquire() {
  if (fd_ >= 0) return true;
  std::string directory = InstanceLockDirectory();
  if (directory.empty()) return false;
  path_ = directory + "/" + kInstanceLockName;
  int fd = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // The kernel drops the lock with the process, so a lock file left by a killed program is
  // taken again at once.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) == 0) {
    ssize_t ignored = write(fd, pid.data(), pid.size());
    (void)ignored;
  }
  fd_ = fd;
  return true;
}
