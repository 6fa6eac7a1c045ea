// The program's start before any window exists: where it lives, the one running instance, and
// the options that belong to the window side ("-D" and "@"), the rest of the command line going
// to the engine through TextExchangeBuffer.
//
// No widget library here, so that every rule can be tested without a display.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Sets ProgramDirectory (engine/settings/shared_buffers.h: the help, .IO and plug-in files are
// looked up there) to the directory of the running program file, taken from /proc/self/exe: a
// program started through the search path finds its own files, not those of the directory it was
// started from. At most 255 bytes.
void SetProgramDirectoryFromExecutable();
// The directory part of `path` with its '/', cut to fit ProgramDirectory ("" when it has none).
std::string DirectoryOfProgram(std::string_view path);

// The command line without the program name, as one text: the arguments joined by blanks. The
// shell has already taken the quotes of a "-D" or "@" value apart; a value holding a blank is
// quoted again, so that it is taken whole.
std::string JoinCommandTail(const std::vector<std::string>& arguments);

// The "-D" and "@" options taken out of a command tail. The option letters are matched without
// regard to case ("-d" too); the values keep theirs. A value runs up to the next double quote
// when it opens with one, else up to the first blank, control character or byte of 0x80 and
// above. "-D" counts only at the start of a word, so that a name holding "-d" ("my-demo.elf")
// is never taken for it. Only the first of each is taken; the option, its value and its quotes
// are overwritten with blanks.
struct ParsedCommandTail {
  bool missing_quote = false;  // a quoted value without its closing quote: the start fails
  std::string directory;       // "-D" value ("" none)
  std::string argument_file;   // "@" value ("" none)
  std::string rest;            // the tail with both options blanked out
};
ParsedCommandTail ParseCommandTail(std::string_view tail);

// The engine's command text: " " + the blanked tail + " " (nothing for an empty tail), cut to
// the buffer. Writes TextExchangeBuffer.
void SetEngineCommandText(const ParsedCommandTail& parsed);

// Appends the argument file's text to TextExchangeBuffer, read whole: a last ^Z is dropped,
// every CR LF becomes two blanks, one blank follows. The text is cut where the buffer ends.
// False when the file cannot be read (nothing is appended).
bool AppendArgumentFile(const std::string& name);

// The single-instance lock: a lock file in the user's runtime directory (XDG_RUNTIME_DIR, else
// a folder of the user's own under the temporary directory), held with an advisory lock for the
// process's life. The lock goes with the process however it ends, so a killed program never
// blocks the next start.
class SingleInstanceLock {
 public:
  SingleInstanceLock() = default;
  ~SingleInstanceLock();
  SingleInstanceLock(const SingleInstanceLock&) = delete;
  SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

  // True when this process now holds the lock; false when another instance holds it (or the
  // lock file cannot be made).
  bool Acquire();
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// The folder of the lock file: XDG_RUNTIME_DIR when it names a directory, else
// <TMPDIR or /tmp>/vantrel-<uid>, made with mode 0700 and refused when another user owns it.
// "" when none can be had.
std::string InstanceLockDirectory();
inline constexpr char kInstanceLockName[] = "vantrel.lock";
