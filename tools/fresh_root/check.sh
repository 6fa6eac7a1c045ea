#!/usr/bin/env bash
# Runs the README's two commands in a fresh Debian 12 root that holds nothing but a clone of this
# repository: the run command (on the console, with EXIT typed), then the test command. As root;
# needs debootstrap.
#
#   tools/fresh_root/check.sh [ROOT]
#
# ROOT is made with `debootstrap --variant=minbase bookworm` when it does not exist yet (the
# default: a new folder under /tmp, removed at the end). The clone is of the committed HEAD, so
# that uncommitted files cannot make the check pass. FUZZ_SECONDS is passed on (default 5).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$(id -u)" -ne 0 ]; then echo "run as root" >&2; exit 2; fi
root=${1:-}
remove=0
if [ -z "$root" ]; then
  root=$(mktemp -d /tmp/vantrel-fresh-XXXXXX)
  rmdir "$root"
  remove=1
fi
if [ ! -d "$root/usr" ]; then
  echo "== debootstrap into $root" >&2
  debootstrap --variant=minbase bookworm "$root" > "$root.debootstrap.log" 2>&1 ||
    { cat "$root.debootstrap.log" >&2; exit 1; }
fi
rm -rf "$root/src"
git clone -q "$top" "$root/src"

mounts=(proc sys dev dev/pts)
cleanup() {
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount "$root/${mounts[$i]}" 2>/dev/null || true; done
  if [ "$remove" = 1 ]; then rm -rf "$root" "$root.debootstrap.log"; fi
}
trap cleanup EXIT
mount -t proc proc "$root/proc"
mount -t sysfs sys "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true

in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  LANG=C.UTF-8 FUZZ_SECONDS="${FUZZ_SECONDS:-5}" bash -c "$1"; }

echo "== the run command" >&2
out=$(in_root 'cd /src && printf "VER\nEXIT\n" | ./scripts/run.sh')
echo "$out"
case "$out" in
  *VANTREL*) ;;
  *) echo "the run command did not start the debugger" >&2; exit 1 ;;
esac
echo "== the test command" >&2
start=$(date +%s)
in_root 'cd /src && ./scripts/test.sh'
echo "== both commands passed in a fresh root; the test command took $(( $(date +%s) - start )) s" >&2
