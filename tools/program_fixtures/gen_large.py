#!/usr/bin/env python3
"""Writes the C sources of the large program of the symbol-load benchmark: MODULES modules of
FUNCTIONS functions each, every module with its own structs, unions, bit fields, typedefs and
globals, every function with parameters, locals and a nested block, so that the debugging
information is as dense as a real program's. The output is the same on every run.

    gen_large.py OUTDIR [MODULES [FUNCTIONS]]     (defaults 60 and 40)

OUTDIR receives large.h, large_main.c and large_NN.c; build.sh compiles them at -O0."""
import os
import re
import sys

# Locals get their function's number: GCC pools a name in .debug_str (DW_FORM_strp) once it
# occurs often enough in one unit, and the fixtures keep every name inline.
LOCALS = re.compile(r"(?<![.>])\b(local_x|tmp|inner|pair|sum|text|mask|half|walk|depth|i|s)\b")


def module_source(m, functions):
    p = "m%02d" % m
    out = []
    w = out.append
    w("/* Generated module %d of the large benchmark program. */" % m)
    w('#include "large.h"')
    w("")
    w("struct %s_record {" % p)
    w("  int id;")
    w("  short kind;")
    w("  char name[12];")
    w("  struct %s_record *next;" % p)
    w("  union {")
    w("    int as_int;")
    w("    float as_float;")
    w("  } u;")
    w("  unsigned int flag : 3;")
    w("  unsigned int mode : 5;")
    w("};")
    w("")
    w("struct %s_pair {" % p)
    w("  struct %s_record *left;" % p)
    w("  struct %s_record *right;" % p)
    w("  long long weight;")
    w("  struct large_common common;")
    w("};")
    w("")
    w("enum %s_state { %s_IDLE, %s_BUSY, %s_DONE = 7 };" % (p, p.upper(), p.upper(), p.upper()))
    w("typedef struct %s_record %s_record_t;" % (p, p))
    w("")
    w("static %s_record_t %s_pool[4];" % (p, p))
    w("struct %s_pair %s_pairs[2];" % (p, p))
    w("int %s_counter;" % p)
    w("enum %s_state %s_current = %s_BUSY;" % (p, p, p.upper()))
    w('const char *%s_title = "module %d";' % (p, m))
    w("")
    for k in range(functions):
        start = len(out)
        f = "%s_f%02d" % (p, k)
        kind = k % 4
        if kind == 0:
            w("int %s(int a, %s_record_t *r, int c) {" % (f, p))
            w("  int local_x = a + %d;" % k)
            w("  struct %s_record tmp;" % p)
            w("  tmp.id = local_x;")
            w("  tmp.kind = (short)c;")
            w("  tmp.next = r;")
            w("  tmp.flag = %d;" % (k % 8))
            w("  if (r) local_x += r->id;")
            w("  {")
            w("    int inner = local_x * 2;")
            w("    %s_counter += inner;" % p)
            w("  }")
            w("  return local_x + tmp.kind;")
            w("}")
        elif kind == 1:
            w("int %s(int a, %s_record_t *r, int c) {" % (f, p))
            w("  struct %s_pair pair;" % p)
            w("  int i, sum = 0;")
            w("  pair.left = r;")
            w("  pair.right = &%s_pool[%d];" % (p, k % 4))
            w("  pair.weight = a;")
            w("  pair.common.a = c;")
            w("  for (i = 0; i < 3; ++i) sum += i * a;")
            w("  %s_pairs[%d].weight = pair.weight;" % (p, k % 2))
            w("  return sum + pair.common.a + %s(a, r, c);" % ("%s_f%02d" % (p, k - 1)))
            w("}")
        elif kind == 2:
            w("int %s(int a, %s_record_t *r, int c) {" % (f, p))
            w("  char text[8];")
            w("  unsigned char mask = (unsigned char)(a & 0xFF);")
            w("  short half = (short)(c - %d);" % k)
            w("  text[0] = (char)('a' + %d);" % (k % 26))
            w("  text[1] = 0;")
            w("  if (r) r->kind = half;")
            w("  %s_pool[%d].mode = mask & 31;" % (p, k % 4))
            w("  return mask + half + text[0];")
            w("}")
        else:
            w("int %s(int a, %s_record_t *r, int c) {" % (f, p))
            w("  %s_record_t *walk = r;" % p)
            w("  int depth = 0;")
            w("  enum %s_state s = %s_IDLE;" % (p, p.upper()))
            w("  while (walk && depth < 4) {")
            w("    ++depth;")
            w("    walk = walk->next;")
            w("  }")
            w("  if (depth) s = %s_DONE;" % p.upper())
            w("  return depth + (int)s + a - c;")
            w("}")
        out[start + 1 :] = [LOCALS.sub(r"\1_%02d" % k, line) for line in out[start + 1 :]]
        w("")
    w("int %s_entry(int seed) {" % p)
    w("  int total = 0;")
    w("  %s_pool[0].next = &%s_pool[1];" % (p, p))
    w("  %s_pool[1].id = seed;" % p)
    for k in range(functions):
        w("  total += %s_f%02d(seed + %d, &%s_pool[0], %d);" % (p, k, k, p, k % 7))
    w("  return total;")
    w("}")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    outdir = sys.argv[1]
    modules = int(sys.argv[2]) if len(sys.argv) > 2 else 60
    functions = int(sys.argv[3]) if len(sys.argv) > 3 else 40
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "large.h"), "w") as h:
        h.write("/* Declarations shared by the generated modules of the large program. */\n")
        h.write("struct large_common {\n  int a;\n  int b;\n};\n")
        for m in range(modules):
            h.write("int m%02d_entry(int seed);\n" % m)
    with open(os.path.join(outdir, "large_main.c"), "w") as c:
        c.write("/* main of the generated large program: runs every module once. */\n")
        c.write('#include "large.h"\n\nint checksum;\n\nint main(void) {\n')
        for m in range(modules):
            c.write("  checksum += m%02d_entry(%d);\n" % (m, m))
        c.write("  return 0;\n}\n")
    for m in range(modules):
        with open(os.path.join(outdir, "large_%02d.c" % m), "w") as c:
            c.write(module_source(m, functions))


if __name__ == "__main__":
    main()
