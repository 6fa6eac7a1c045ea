# Sourced by run.sh (and by its test): the user's working folder and the choice of the program.
#
# The debugger writes into its working folder (the project file at every exit of the window
# program, the state file, the memo, the link logs, WR output, redirected output), so it runs in
# a folder of the user's outside the repository: ${XDG_DATA_HOME:-~/.local/share}/vantrel. The
# folder is made from the repository's run/ at the first start. The repository's files there
# (board configuration, I/O definition file, demo/) are brought up to date at every start when
# they differ; the project file is copied only when the folder has none, since from then on it
# is the user's, like everything the debugger wrote there.

# The files of run/ that belong to the repository, relative to it: what git tracks there, or in
# an unpacked copy without git, every file but those the debugger writes itself.
vantrel_repository_files() {
  local run=$1
  if git -C "$run" rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    git -C "$run" ls-files
  else
    (cd "$run" && find . -type f ! -name 'ZVNZ850UZO1C.DAT' ! -name 'Memo.VN' \
       ! -name 'ZvnMon.*' ! -name '*.tmp' | sed 's|^\./||')
  fi
}

# vantrel_prepare_work_folder RUN WORK FRESH: makes WORK from RUN (anew when FRESH is 1) and
# refreshes the repository's files in it. Prints nothing unless it makes the folder.
vantrel_prepare_work_folder() {
  local run=$1 work=$2 fresh=$3 file made=0
  if [ "$fresh" = 1 ] && [ -e "$work" ]; then
    rm -rf -- "$work"
  fi
  if [ ! -d "$work" ]; then
    mkdir -p -- "$work"
    made=1
  fi
  while IFS= read -r file; do
    [ -n "$file" ] || continue
    if [ "$file" = "ZVNZ850UZO1C.JPJ" ] && [ -e "$work/$file" ]; then
      continue
    fi
    if ! cmp -s -- "$run/$file" "$work/$file"; then
      mkdir -p -- "$(dirname -- "$work/$file")"
      cp -p -- "$run/$file" "$work/$file"
    fi
  done < <(vantrel_repository_files "$run")
  if [ "$made" = 1 ]; then
    echo "vantrel: made the working folder $work from run/" >&2
  fi
}

# vantrel_choose_program PROGRAM: sets vantrel_program to the program to start, `vantrel` or
# `vantrel-console`, and sets DISPLAY where the window program reaches an X server only through
# it. The window program draws through X: under a Wayland compositor it uses the compositor's X
# server (Xwayland), since under Wayland a program cannot place its own windows. With only
# WAYLAND_DISPLAY set, the X server's socket is looked for in X11_SOCKET_DIR (/tmp/.X11-unix):
# the first one of the user's.
vantrel_choose_program() {
  local socket
  vantrel_program=$1
  if [ "$vantrel_program" != vantrel ] || [ -n "${DISPLAY:-}" ]; then
    return
  fi
  vantrel_program=vantrel-console
  if [ -z "${WAYLAND_DISPLAY:-}" ]; then
    return
  fi
  for socket in "${X11_SOCKET_DIR:-/tmp/.X11-unix}"/X*; do
    if [ -S "$socket" ] && [ -O "$socket" ]; then
      export DISPLAY=":${socket##*/X}"
      vantrel_program=vantrel
      return
    fi
  done
  echo "vantrel: the window program needs an X display (Xwayland); starting the console program" >&2
}
