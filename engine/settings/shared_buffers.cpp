// The engine's shared text buffers.
#include "engine/settings/shared_buffers.h"

#include <cstring>

// Holds the shared text buffers, empty at start, and a copy that cuts long text to fit.
char InputLineBuffer[kCommandLineBufferSize] = {};
char CommandLineBuffer[kCommandLineBufferSize] = {};
char TextExchangeBuffer[kTextExchangeBufferSize] = {};
char ProgramDirectory[kProgramDirectorySize] = {};
unsigned char FileIoBuffer[kFileIoBufferSize] = {};
char PendingInputBuffer[kPendingInputBufferSize] = {};
const char* PendingInput = nullptr;

bool CopyText(char* destination, size_t size, const char* source) {
  if (size == 0) return false;
  size_t length = source ? std::strlen(source) : 0;
  bool fits = length < size;
  if (!fits) length = size - 1;
  // A null source has length 0 and skips the move. With size 4, "abcdef" becomes "abc" and the
  // result is false.
  if (length) std::memmove(destination, source, length);
  destination[length] = '\0';
  return fits;
}
