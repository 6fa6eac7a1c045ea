#!/usr/bin/env bash
# Records what GDB (v850-elf-gdb on its simulator) says about the real-program fixtures, as the
# reference that the loader, DWARF, line-table, unwinder, evaluator and printer tests compare
# with. One plain-text file per program and question in tests/fixtures/programs/gdb (see the
# README there for what each holds), plus readelf and objdump dumps of every ELF file.
#
#   tools/program_fixtures/record_gdb.sh [OUTDIR]
#
# With ARGS_ONLY set only the arguments at each function's first call are recorded; with
# SPLIT_VALUES_ONLY only the variables held in pieces (split_values.txt).
#
# The tools are taken from PATH, or from V850_BIN when set. GDB runs inside the program's
# directory on relative names, so no output names the place of the tree; each command's output
# is preceded by a line ">>> command".
set -euo pipefail
export LC_ALL=C

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${V850_BIN:-}" ] && PATH="$V850_BIN:$PATH" && export PATH
for tool in gdb readelf objdump nm; do
  command -v "v850-elf-$tool" >/dev/null 2>&1 || {
    echo "v850-elf-$tool not found: put the toolchain's bin directory on PATH or in V850_BIN" >&2
    exit 1
  }
done
OUT=${1:-"$ROOT/tests/fixtures/programs/gdb"}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
PROGRAMS="$ROOT/tests/fixtures/programs"
DEMO="$ROOT/run/demo"

# Output that differs from run to run, or names the tree, is taken out.
normalise() {
  sed -e '/^Transfer rate:/d' -e "s|$ROOT/||g"
}

# gdb_run DIR ELF COMMAND... : one batch session on the simulator. A command starting with
# "== " is a heading, printed as it stands.
gdb_run() {
  local dir=$1 elf=$2
  shift 2
  local args=(-nx -batch -ex 'set width 0' -ex 'set height 0' -ex 'set pagination off'
    -ex 'set confirm off' -ex 'target sim' -ex load)
  local c
  for c in "$@"; do
    if [ "${c#== }" != "$c" ]; then
      args+=(-ex "echo $c\\n")
    else
      args+=(-ex "echo >>> $c\\n" -ex "$c")
    fi
  done
  # GDB's status is that of the last command (an error once the program has exited): unused.
  (cd "$dir" && v850-elf-gdb "${args[@]}" "$elf" 2>&1 || true) | normalise
}

# marker SOURCE TEXT: FILE:LINE of the first line of SOURCE holding TEXT.
marker() {
  local n
  n=$(grep -n -F -- "$2" "$1" | head -1 | cut -d: -f1)
  [ -n "$n" ] || { echo "marker '$2' missing in $1" >&2; exit 1; }
  echo "$(basename "$1"):$n"
}

# functions DIR ELF: the C functions of the program (those with debugging information that
# have code of their own), one per line.
functions() {
  local debug
  debug=$(cd "$1" && v850-elf-gdb -nx -batch -ex 'info functions' "$2" 2>&1 |
    sed -n '1,/^Non-debugging symbols:/p' |
    sed -n 's/^[0-9][0-9]*:[[:space:]].*[ *]\([A-Za-z_][A-Za-z0-9_]*\)(.*/\1/p' | sort -u)
  v850-elf-nm "$1/$2" | awk '$2 == "T" || $2 == "t" { print substr($3, 2) }' | sort -u |
    comm -12 - <(echo "$debug")
}

# globals DIR ELF STATIC_LOCALS: "name expression" for every variable that has a symbol and
# debugging information; file-scope statics that share a name are qualified with their file,
# static locals (symbols with "___") must be listed in STATIC_LOCALS as "name function::name".
globals() {
  local dir=$1 elf=$2 locals=$3
  v850-elf-nm -l "$dir/$elf" | awk -v OFS=' ' '
    $2 ~ /^[DdBbRrGgSs]$/ && NF >= 4 && $3 !~ /^__/ && $3 != "_edata" && $3 != "_end" {
      name = substr($3, 2); file = $4; sub(/:.*/, "", file); sub(/.*\//, "", file)
      print name, file }' | sort > "$WORK/globals"
  local statics
  statics=$(awk '$1 ~ /___/' "$WORK/globals" | wc -l)
  [ "$statics" -eq "$(echo "$locals" | grep -c . || true)" ] || {
    echo "$elf: static locals $(awk '$1 ~ /___/ { print $1 }' "$WORK/globals" | tr '\n' ' ')" \
      "do not match the list '$locals'" >&2
    exit 1
  }
  awk '$1 !~ /___/ { count[$1]++; line[NR] = $0 }
    END { for (i = 1; i <= NR; i++) if (i in line) { split(line[i], f, " ")
      if (count[f[1]] > 1) print f[1], "'\''" f[2] "'\''::" f[1]; else print f[1], f[1] } }' \
    "$WORK/globals"
  [ -z "$locals" ] || echo "$locals"
}

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# record NAME DIR SRCDIR SOURCES GLOBAL_STOP START_STOP STATIC_LOCALS SCOPE_LINES STOPS_FILE
#   NAME.elf lies in DIR, its C files SOURCES in DIR/SRCDIR (the names its debugging
#   information gives them)
#   GLOBAL_STOP  where the globals are printed; START_STOP where next and step begin
#   SCOPE_LINES  extra "info scope" locations (lines inside nested blocks)
#   STOPS_FILE   breakpoints: a line "stop LOCATION", then the extra prints there
record() {
  local name=$1 dir=$2 srcdir=$3 sources=$4 global_stop=$5 start_stop=$6 locals=$7
  local scope_lines=$8 stops=$9
  local elf=$name.elf
  local cmds=() f n g expr
  echo "recording $name"
  functions "$dir" "$elf" > "$WORK/functions"

  # Arguments at each function's first call: a temporary breakpoint on the function (after its
  # prologue), the function's name and "info args" there.
  {
    while read -r f; do
      echo "tbreak $f"
      echo "commands"
      echo "silent"
      echo "echo == args $f\\n"
      echo "info args"
      echo "continue"
      echo "end"
    done < "$WORK/functions"
    echo "run"
  } > "$WORK/args.gdb"
  (cd "$dir" && v850-elf-gdb -nx -batch -ex 'set width 0' -ex 'set height 0' \
    -ex 'target sim' -ex load -x "$WORK/args.gdb" "$elf" 2>&1 || true) | normalise |
    sed -n '/^== args /,$p' | grep -v -e '^Temporary breakpoint' -e 'exited' > "$OUT/$name.args.txt"
  [ -z "${ARGS_ONLY:-}" ] || return 0

  # Globals: type, size, address and value at a stop where all of them are set.
  cmds=("break $global_stop" run)
  globals "$dir" "$elf" "$locals" > "$WORK/globals.list"
  while read -r g expr; do
    cmds+=("== $g" "ptype $expr" "whatis $expr" "print sizeof($expr)" "print &$expr" "print $expr")
  done < "$WORK/globals.list"
  gdb_run "$dir" "$elf" "${cmds[@]}" > "$OUT/$name.globals.txt"

  # Scopes of every function and of the lines inside nested blocks.
  cmds=()
  while read -r f; do cmds+=("info scope $f"); done < "$WORK/functions"
  for f in $scope_lines; do cmds+=("info scope $f"); done
  gdb_run "$dir" "$elf" "${cmds[@]}" > "$OUT/$name.scopes.txt"

  # Lines: every function, then every line of every source file.
  cmds=()
  while read -r f; do cmds+=("info line $f"); done < "$WORK/functions"
  for f in $sources; do
    n=$(wc -l < "$dir/$srcdir/$f")
    for ((i = 1; i <= n; i++)); do cmds+=("info line $f:$i"); done
  done
  gdb_run "$dir" "$elf" "${cmds[@]}" > "$OUT/$name.lines.txt"

  gdb_run "$dir" "$elf" "info functions" "info variables" "info types" > "$OUT/$name.symbols.txt"

  # Stops: the back-trace, then every frame's description, arguments and locals, then the
  # extra prints in frame 0. Each stop is a session of its own.
  : > "$OUT/$name.stops.txt"
  local location="" extras=()
  flush_stop() {
    [ -n "$location" ] || return 0
    local depth
    depth=$(gdb_run "$dir" "$elf" "break $location" run bt | grep -c '^#[0-9]' || true)
    cmds=("== stop $location" "break $location" run bt)
    for ((i = 0; i < depth; i++)); do
      cmds+=("frame $i" "info frame" "info args" "info locals")
    done
    cmds+=("frame 0")
    cmds+=("${extras[@]}")
    gdb_run "$dir" "$elf" "${cmds[@]}" >> "$OUT/$name.stops.txt"
  }
  while IFS= read -r line; do
    case "$line" in
      "stop "*) flush_stop; location=${line#stop }; extras=() ;;
      "") ;;
      *) extras+=("print $line") ;;
    esac
  done < "$stops"
  flush_stop

  # Function entries: a breakpoint on the first instruction of every function; at each hit the
  # function, the return address in lp (r31) with its symbol, and sp: the call chain where
  # GDB's own back-trace gives up (optimised code). (GDB's echo drops trailing blanks.)
  {
    while read -r f; do
      echo "break *$f"
      echo "commands"
      echo "silent"
      echo "echo entry $f lp="
      echo "output/a \$r31"
      echo "echo \\ sp="
      echo "output/x \$sp"
      echo "echo \\n"
      echo "continue"
      echo "end"
    done < "$WORK/functions"
    echo "run"
  } > "$WORK/entries.gdb"
  (cd "$dir" && v850-elf-gdb -nx -batch -ex 'set width 0' -ex 'set height 0' \
    -ex 'target sim' -ex load -x "$WORK/entries.gdb" "$elf" 2>&1 || true) | normalise |
    grep -e '^entry ' -e 'exited' > "$OUT/$name.entries.txt"

  # next and step from the start stop: after each, the line GDB reached and where it starts;
  # the record ends where the program exits.
  local step count
  for step in next step; do
    count=40
    [ $step = next ] || count=80
    cmds=("break $start_stop" run)
    for ((i = 0; i < count; i++)); do cmds+=("$step" "info line *\$pc"); done
    gdb_run "$dir" "$elf" "${cmds[@]}" | sed -n '1,/^\[Inferior 1 .* exited /p' > "$OUT/$name.$step.txt"
  done

  # The binary references of the readers' tests.
  (cd "$dir" && v850-elf-readelf -a "$elf") > "$OUT/$name.readelf-a.txt"
  (cd "$dir" && v850-elf-readelf -wi "$elf") > "$OUT/$name.readelf-wi.txt"
  (cd "$dir" && v850-elf-readelf -wl "$elf") > "$OUT/$name.readelf-wl.txt"
  (cd "$dir" && v850-elf-readelf -wao "$elf") > "$OUT/$name.readelf-wao.txt"
  (cd "$dir" && v850-elf-objdump -d "$elf") > "$OUT/$name.objdump-d.txt"
}

SRC="$PROGRAMS/src"
TYPES_SOURCES="types_main.c types_data.c types_more.c mini_string.c"
CALLS_SOURCES="calls_main.c calls_math.c calls_chain.c calls_shapes.c mini_string.c"
DEMO_SOURCES="demo_main.c demo_console.c demo_shapes.c demo_list.c demo_math.c mini_string.c"

cat > "$WORK/types.stops" <<STOPS
stop $(marker "$SRC/types_main.c" 'stop: locals')
corner
corner.x
walk
*g_list
g_list->next->value
*element
element[-1]
g_array[4]
g_matrix[1][2]
g_cube[1][2][3]
g_points[2].y
*g_point_ptr
g_nodes[0].next->next->value
g_flags.three
g_flags.small
g_flags.plain
g_variant.as_int
g_variant.hi
*g_array_ptr
(*g_array_ptr)[1]
*g_int_ptr_ptr
**g_int_ptr_ptr
g_names[1]
*g_str
g_str[3]
g_escapes[1]
next_id::id
g_ops[1]
*g_fn
b_ring[1].next->value
b_table[3][1]
b_flags
stop add_ints
a
b
a + b
stop notify
notifications
stop next_id
id
STOPS

cat > "$WORK/calls.stops" <<STOPS
stop square if x == 3
x
stop $(marker "$SRC/calls_math.c" 'stop: factorial base')
n
stop fib if n == 1
n
stop $(marker "$SRC/calls_math.c" 'stop: sum_many')
e + f + g
&e
&g
total
stop $(marker "$SRC/calls_math.c" 'stop: mix_wide')
/x w
result
c
u
stop $(marker "$SRC/calls_shapes.c" 'stop: make_triple')
t
t.label
t.label[2]
t.z
stop $(marker "$SRC/calls_chain.c" 'stop: ping bottom')
trail[0]@5
*trail
trail[4]
trail_log
pings
stop $(marker "$SRC/calls_main.c" 'stop: main structs')
t
t.x
t.label
p
p.second
wide
/x wide
&t
(&t)->y
total
i
STOPS

cat > "$WORK/demo.stops" <<STOPS
stop hanoi if disks == 1
disks
moves
stop rect_area
*r
r->name
r->corner.x
stop $(marker "$DEMO/demo_list.c" 'values[j + 1] = v;')
values[0]@count
v
stop $(marker "$DEMO/demo_console.c" 'while (n > 0)')
digits
digits[0]
n
u
stop $(marker "$DEMO/demo_list.c" 'console_puts("\r");')
*list_head
list_head->next->value
items
*items[0].next
sum
STOPS

# Variables of optimised code held in pieces (DW_OP_piece) at the first address of the first
# entry of their location list: one session per stop, "print" and "info locals" there.
record_pieces() {
  local name=$1 address=$2 variable=$3
  gdb_run "$PROGRAMS" "$name.elf" "== pieces $name $address $variable" "break *$address" run \
    "print $variable" "info locals"
}
# calls_O1 with the second piece of w's first entry (r8, r9) moved to r6: a long long whose
# high word is not in the register after the low one. The tests make the same copy.
cp "$PROGRAMS/calls_O1.elf" "$PROGRAMS/calls_O1_apart.elf"
at=$(LC_ALL=C grep -obUaP '\x7c\x00\x00\x00\x98\x00\x00\x00\x06\x00\x58\x93\x04\x59' \
  "$PROGRAMS/calls_O1.elf" | cut -d: -f1)
printf '\x56' | dd of="$PROGRAMS/calls_O1_apart.elf" bs=1 seek=$((at + 13)) conv=notrunc status=none
{
  record_pieces types_O1 0x10006e corner
  record_pieces calls_O2 0x10068a p
  record_pieces calls_O2 0x100676 t
  record_pieces calls_O1_apart 0x1002a8 w
} > "$OUT/split_values.txt"
rm -f "$PROGRAMS/calls_O1_apart.elf"
[ -z "${SPLIT_VALUES_ONLY:-}" ] || exit 0

for level in 0 1; do
  record "types_O$level" "$PROGRAMS" src "$TYPES_SOURCES" \
    "$(marker "$SRC/types_main.c" 'stop: globals')" "$(marker "$SRC/types_main.c" 'stop: globals')" \
    "id next_id::id" "" "$WORK/types.stops"
done
for level in 0 1 2; do
  record "calls_O$level" "$PROGRAMS" src "$CALLS_SOURCES" \
    "$(marker "$SRC/calls_chain.c" 'stop: ping bottom')" "$(marker "$SRC/calls_main.c" 'stop: main')" \
    "" "$(marker "$SRC/calls_main.c" 'int inner =') $(marker "$SRC/calls_main.c" 'int innermost =')" \
    "$WORK/calls.stops"
done
# The demo's console text as the debugger's system-call service would show it: every call
# at the entry, request 0 a character and request 2 a string (a CR written as a line end).
{
  echo "break *tolvo_syscall"
  echo "commands"
  echo "silent"
  echo "if (\$r1 & 0xff) == 0"
  echo "printf \"%c\", \$r2"
  echo "else"
  echo "printf \"%s\", (char *) \$r2"
  echo "end"
  echo "continue"
  echo "end"
  echo "run"
} > "$WORK/console.gdb"
(cd "$DEMO" && v850-elf-gdb -nx -batch -ex 'target sim' -ex load -x "$WORK/console.gdb" demo.elf \
  2>&1 || true) | normalise | sed -e '/^Connected to the simulator/d' -e '/^Loading section/d' \
  -e '/^Start address/d' -e '/^Breakpoint 1 at/d' | tr '\r' '\n' > "$OUT/demo.console.txt"

record demo "$DEMO" . "$DEMO_SOURCES" \
  "$(marker "$DEMO/demo_main.c" 'console_puts("done')" main "" \
  "$(marker "$DEMO/demo_shapes.c" 'int area =') $(marker "$DEMO/demo_list.c" 'int v = values[i];')" \
  "$WORK/demo.stops"

# The large program: header, sections and symbols, the loader's reference (no GDB records).
(cd "$PROGRAMS/large" && v850-elf-readelf -h -S -s large.elf) > "$OUT/large.readelf-hSs.txt"
