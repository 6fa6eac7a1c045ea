/* Arrays and pointers in the demo program: an array sorted in place, then a linked list
   threaded through it from the largest value down. */
#include "demo.h"

int values[6] = {8, 3, 13, 1, 5, 2};
static struct item items[6];
struct item* list_head;

void sort_values(int* values, int count) {
  int i, j;
  for (i = 1; i < count; ++i) {
    int v = values[i];
    for (j = i - 1; j >= 0 && values[j] > v; --j) values[j + 1] = values[j];
    values[j + 1] = v;
  }
}

int list_demo(void) {
  struct item* p;
  int i, sum = 0;
  sort_values(values, 6);
  list_head = 0;
  for (i = 0; i < 6; ++i) {
    items[i].value = values[i];
    items[i].next = list_head;
    list_head = &items[i];
  }
  console_puts("list:");
  for (p = list_head; p != 0; p = p->next) {
    console_putc(' ');
    console_put_int(p->value);
    sum += p->value;
  }
  console_puts("\r");
  return sum;
}
