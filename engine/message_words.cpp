// The error, status and exit words of engine/messages.h. They are defined apart from the message
// printing and use nothing: a unit that only sets or reads a word (an absence answer of a slot
// table setting CommandError) is tied by it to none of the printing, the console or the
// coroutine.
#include "engine/messages.h"

int16_t CommandError = 0;
uint16_t ErrorBoxMode = 0;
uint16_t StatusMessageCode = 0;
uint16_t SuppressBeep = 0;
uint16_t ExitRequest = 0;
uint16_t MemoUnavailable = 0;
