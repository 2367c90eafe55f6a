#!/usr/bin/env bash
# Builds the Debian package of a build folder and checks it: its contents, dependencies and
# size, and lintian (no error). As root, with debootstrap, also on a fresh Debian 12 made
# inside the build folder: "apt install ./quorvantil_*.deb" with its dependencies, the menu
# entry, the program started there by a user (offscreen, driven by the install test's module
# when the build has it), "apt remove quorvantil" leaving no file of the package and the
# user's settings in place.
#
#   packaging/check-deb.sh BUILD_DIR
#
# The fresh system is made once (BUILD_DIR/debian12-root, a few minutes) and copied for each
# run. Too slow for ./test.sh; run it by hand when the packaging changes.
set -euo pipefail
build=$(realpath "${1:?usage: packaging/check-deb.sh BUILD_DIR}")
targets=(quorvantil xlr-dump)
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^qv-drive-program:'; then targets+=(qv-drive-program); fi
cmake --build "$build" --target "${targets[@]}"
(cd "$build" && cpack -G DEB -B "$build/package" >/dev/null)
deb=$(ls "$build"/package/quorvantil_*.deb)
echo "== $deb: $(stat -c %s "$deb") bytes"
dpkg-deb -f "$deb" Package Version Installed-Size Depends Recommends
echo "== contents"
dpkg-deb -c "$deb" | awk '{print $1, $6, $7, $8}'
echo "== lintian"
said=$(lintian "$deb" 2>&1 | grep -v '^running with root privileges') || true
printf '%s\n' "${said:-(nothing)}"
if grep -q '^E:' <<<"$said"; then
  echo "lintian reports errors" >&2
  exit 1
fi

if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
  echo "== not root, or no debootstrap: the package is not tried on a fresh Debian 12"
  exit 0
fi
fresh=$build/debian12-root
if [ ! -x "$fresh/usr/bin/apt" ]; then
  echo "== making a fresh Debian 12 in $fresh (debootstrap)"
  rm -rf "$fresh"
  debootstrap --variant=minbase bookworm "$fresh" http://deb.debian.org/debian >/dev/null
fi
root=$build/debian12-try
unmount() { umount "$root/dev/pts" "$root/proc" 2>/dev/null || true; }
unmount
if mountpoint -q "$root/proc" || mountpoint -q "$root/dev/pts"; then
  echo "$root/proc or $root/dev/pts is still mounted: unmount it first" >&2
  exit 1
fi
rm -rf "$root"
cp -a "$fresh" "$root"
trap unmount EXIT
mount -t proc proc "$root/proc"
mkdir -p "$root/dev/pts"
mount -t devpts -o newinstance devpts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
fail() { echo "FAILED: $*" >&2; exit 1; }

echo "== apt install ./$(basename "$deb") on the fresh system"
in_root apt-get -qq update
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt install -y ./$(basename "$deb")" 2>&1 |
  grep -E 'newly installed|^E:|^Need to get' || true
in_root dpkg -s quorvantil | grep -E '^(Status|Version):'
echo "== the menu entry"
[ -f "$root/usr/share/applications/quorvantil.desktop" ] || fail "no /usr/share/applications/quorvantil.desktop"
desktop-file-validate "$root/usr/share/applications/quorvantil.desktop" || fail "desktop-file-validate"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/quorvantil.svg" ] || fail "no icon"
exec_cmd=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/quorvantil.desktop")
in_root sh -c "command -v $exec_cmd" || fail "the entry's command $exec_cmd is not on the PATH"

echo "== the program, started by a user"
in_root useradd -m tester
if [ -f "$build/tests/libqv-drive-program.so" ]; then
  cp "$build/tests/libqv-drive-program.so" "$root/tmp/drive.so"
  chmod 755 "$root/tmp/drive.so"
  in_root runuser -u tester -- env HOME=/home/tester QT_QPA_PLATFORM=offscreen LD_PRELOAD=/tmp/drive.so \
    XDG_RUNTIME_DIR=/tmp sh -c 'cd /home/tester && quorvantil' 2>&1 | grep '^drive: ' || fail "the program did not run"
else
  in_root runuser -u tester -- env HOME=/home/tester QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp \
    timeout 5 quorvantil || [ $? -eq 124 ] || fail "the program did not start"
fi
settings=/home/tester/.config/Kemvo/Quorvantil2/cfg32/Quorvantil.cfg
[ -f "$root$settings" ] || fail "no settings in $settings"
in_root xlr-dump /usr/lib/quorvantil/Example.xlsx | head -3

echo "== apt remove quorvantil"
in_root dpkg -L quorvantil >"$build/package/installed-files.txt"
in_root sh -c "DEBIAN_FRONTEND=noninteractive apt remove -y quorvantil" 2>&1 | grep -E 'to remove|^Removing' || true
left=0
while read -r f; do
  # Folders shared with other packages stay; the program's own must go too.
  if [ -L "$root$f" ] || [ -e "$root$f" ] && { [ ! -d "$root$f" ] || [ "$f" = /usr/lib/quorvantil ]; }; then
    echo "left behind: $f"
    left=1
  fi
done <"$build/package/installed-files.txt"
[ "$left" -eq 0 ] || fail "files of the package are left"
[ -f "$root$settings" ] || fail "the user's settings were removed"
echo "every file of the package is gone ($(wc -l <"$build/package/installed-files.txt") entries listed);" \
  "the user's settings are kept: $settings"
unmount
trap - EXIT
rm -rf "$root"
echo "== the package checks passed"
