/* Declarations shared by the modules of the demo program. */
#ifndef DEMO_H
#define DEMO_H

struct point {
  int x;
  int y;
};

struct rect {
  struct point corner;
  int width;
  int height;
  char name[8];
};

struct item {
  int value;
  struct item* next;
};

/* demo_console.c: output through the debugger's console */
int tolvo_call(int request, int argument);
void console_putc(char c);
void console_puts(const char* text);
void console_put_int(int value);
void console_line(const char* label, int value);

/* demo_shapes.c */
int rect_area(const struct rect* r);
int shapes_demo(void);

/* demo_list.c */
void sort_values(int* values, int count);
int list_demo(void);

/* demo_math.c */
int factorial(int n);
int hanoi(int disks, int from, int to, int via);

#endif
