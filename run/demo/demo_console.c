/* Console output of the demo program. The program has no console of its own: it asks the
   debugger through its system-call entry, request 0 for one character and request 2 for a
   NUL-terminated string. A CR in a string ends the line. */
#include "demo.h"

/* The system call: the request word goes to r1 and the argument to r2, then the entry
   tolvo_syscall, whose first instruction is the no-operation that the debugger replaces with
   its break; the debugger serves the request there and leaves its answer in r2. Without a
   debugger the call does nothing and answers its argument. Kept out of line so that the entry
   label exists once. */
__attribute__((noinline)) int tolvo_call(int request, int argument) {
  int answer;
  __asm__ volatile(
      "mov %1, r1\n\t"
      "mov %2, r2\n"
      "\t.globl _tolvo_syscall\n"
      "_tolvo_syscall:\n\t"
      "nop\n\t"
      "mov r2, %0"
      : "=r"(answer)
      : "r"(request), "r"(argument)
      : "r2", "memory");
  return answer;
}

enum console_request { PUT_CHAR = 0xFE00, PUT_STRING = 0xFE02 };

void console_putc(char c) { tolvo_call(PUT_CHAR, (unsigned char)c); }

void console_puts(const char* text) { tolvo_call(PUT_STRING, (int)text); }

void console_put_int(int value) {
  char digits[12];
  int n = 0;
  unsigned int u = value < 0 ? 0u - (unsigned int)value : (unsigned int)value;
  if (value < 0) console_putc('-');
  do {
    digits[n++] = (char)('0' + u % 10);
    u /= 10;
  } while (u != 0);
  while (n > 0) console_putc(digits[--n]);
}

void console_line(const char* label, int value) {
  console_puts(label);
  console_put_int(value);
  console_puts("\r");
}
