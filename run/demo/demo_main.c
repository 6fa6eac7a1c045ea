/* The demo program of the debugger's run set-up: a few modules with structs, arrays, pointers
   and recursion that report on the debugger's console. Load it, set a breakpoint on one of its
   functions (hanoi, rect_area, sort_values) and run it. */
#include "demo.h"

int results[4];

int main(void) {
  console_puts("VANTREL demo\r");
  results[0] = shapes_demo();
  results[1] = list_demo();
  results[2] = factorial(6);
  console_line("factorial(6) = ", results[2]);
  results[3] = hanoi(4, 1, 3, 2);
  console_line("hanoi moves for 4 disks: ", results[3]);
  console_puts("done\r");
  return 0;
}
