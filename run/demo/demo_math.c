/* Recursion in the demo program: factorial, and the towers of Hanoi counting their moves. */
#include "demo.h"

int moves;

int factorial(int n) {
  if (n <= 1) return 1;
  return n * factorial(n - 1);
}

int hanoi(int disks, int from, int to, int via) {
  if (disks == 0) return 0;
  hanoi(disks - 1, from, via, to);
  ++moves;
  hanoi(disks - 1, via, to, from);
  return moves;
}
