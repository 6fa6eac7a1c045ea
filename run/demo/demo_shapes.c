/* Structs and arrays in the demo program: a table of rectangles, their areas, and the largest
   one found through a pointer. */
#include "demo.h"

static struct rect shapes[3] = {
    {{0, 0}, 3, 4, "small"},
    {{10, 5}, 6, 2, "flat"},
    {{-4, 8}, 5, 5, "square"},
};

int rect_area(const struct rect* r) { return r->width * r->height; }

int shapes_demo(void) {
  const struct rect* largest = &shapes[0];
  int total = 0;
  int i;
  for (i = 0; i < 3; ++i) {
    int area = rect_area(&shapes[i]);
    total += area;
    if (area > rect_area(largest)) largest = &shapes[i];
  }
  console_puts("largest shape: ");
  console_puts(largest->name);
  console_puts("\r");
  console_line("total area: ", total);
  return total;
}
