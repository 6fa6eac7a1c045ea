#!/usr/bin/env bash
# Builds the debugger and the simulated board's program, and starts the debugger in the user's
# working folder (${XDG_DATA_HOME:-~/.local/share}/vantrel, made from run/ at the first start:
# scripts/run_setup.sh), on the built-in simulated board unless ZVNDRV_COM1 names another one.
# It starts the window program `vantrel` when an X display is there (DISPLAY set, or only
# WAYLAND_DISPLAY set and the compositor's X server found), the console program otherwise.
#
#   run.sh [--fresh] [--console] [debugger arguments]
#
# --fresh makes the working folder anew from run/; --console (or the console's own option
# --code-pane as the first debugger argument) starts the console program whatever the display.
# The tool-chain option -XG comes first (programs built by GCC: its frame register and loader
# rules); the debugger arguments follow it.
#
# The build says nothing when it is up to date. When it has work to do it shows its progress on
# one status line of the terminal (one notice line when standard error is no terminal), and the
# whole build output only when the build fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/run_setup.sh"
program=vantrel
fresh=0
while [ $# -gt 0 ]; do
  case "$1" in
    --fresh) fresh=1 ;;
    --console) program=vantrel-console ;;
    *) break ;;
  esac
  shift
done
if [ "${1:-}" = "--code-pane" ]; then
  program=vantrel-console  # the console's own option
fi
vantrel_choose_program "$program"
program=$vantrel_program
"$top/scripts/setup.sh"
build="$top/build/release"

# Runs a build step with its output kept in a log. Every line it prints that is not one of
# ninja's up-to-date checks is work: it becomes the status line. On a failure the log is shown
# and the script ends.
run_step() {
  local what=$1 log=$2
  shift 2
  if ! "$@" 2>&1 | tee "$log" | {
    columns=$(stty size <&2 2>/dev/null | cut -d' ' -f2)
    [ -n "$columns" ] && [ "$columns" -gt 1 ] || columns=80
    noticed=0
    while IFS= read -r line; do
      case "$line" in
        "" | *"Re-checking globbed directories"* | *"no work to do"* | *"Entering directory"*)
          continue ;;
      esac
      if [ -t 2 ]; then
        status="$what $line"
        printf '\r\033[K%s' "${status:0:$((columns - 1))}" >&2
      elif [ "$noticed" = 0 ]; then
        echo "vantrel: $what $build" >&2
      fi
      noticed=1
    done
    if [ -t 2 ] && [ "$noticed" = 1 ]; then printf '\r\033[K' >&2; fi
  }; then
    [ -t 2 ] && printf '\r\033[K' >&2
    cat "$log" >&2
    echo "vantrel: $what failed (log: $log)" >&2
    exit 1
  fi
}

mkdir -p "$build"
if [ ! -f "$build/build.ninja" ]; then
  run_step "configuring" "$build/configure.log" \
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF \
    -DVANTREL_BENCH=OFF
fi
# Ninja regenerates its own files when a CMakeLists.txt changed.
run_step "building" "$build/build.log" cmake --build "$build" --target "$program" vantrel-board

work=${XDG_DATA_HOME:-$HOME/.local/share}/vantrel
vantrel_prepare_work_folder "$top/run" "$work" "$fresh"
export ZVNDRV_COM1=${ZVNDRV_COM1:-sim}
if [ "$program" = vantrel ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # Qt would take the Wayland platform where WAYLAND_DISPLAY is set.
  export QT_QPA_PLATFORM=xcb
fi
cd "$work"
exec "$build/frontend/$program" -XG "$@"
