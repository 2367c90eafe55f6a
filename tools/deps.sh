# Sourced by run.sh and test.sh: installs the Debian 12 packages each of them needs.
# What the program needs to build and run (run.sh):
QV_APP_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libisal-dev libssl-dev
  qt6-base-dev qt6-image-formats-plugins libqt6network6 libgl-dev qt6-translations-l10n fonts-dejavu-core
)
# What the tests add (test.sh): clang and its sanitizer runtime, GoogleTest, Xvfb, the Python
# the tests run (Debian's /usr/bin/python3, the one these libraries are for) with the
# libraries that write and read their workbooks, npm (the encrypted-package round trip
# installs officecrypto-tool with it), and desktop-file-validate (the install test checks the
# menu entry with it).
QV_TEST_PACKAGES=(
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth
  python3 python3-xlsxwriter python3-openpyxl python3-pil python3-xlwt python3-xlrd
  npm
  desktop-file-utils
)

# qv_apt_lock_holder LOCK...: prints the first lock file that a process holds, with that
# process, and succeeds; fails when none is held. Read from /proc/locks, which lists the
# fcntl locks apt and dpkg take (and flock locks) by device and inode, for any user.
qv_apt_lock_holder() {
  local lock dev ino line id maj min lino pid
  for lock in "$@"; do
    read -r dev ino < <(stat -L -c '%d %i' -- "$lock" 2>/dev/null) || continue
    while read -r line; do
      # "1: POSIX  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a waiting lock has "->" after the
      # number and holds nothing.
      set -- $line
      [ "${2:-}" = "->" ] && continue
      pid=${5:-} id=${6:-}
      IFS=: read -r maj min lino <<<"$id"
      [ "$lino" = "$ino" ] || continue
      [ $(( (16#$maj << 8) | (16#$min & 0xff) | ((16#$min & ~0xff) << 12) )) = "$dev" ] || continue
      echo "$lock (held by process $pid $(cat "/proc/$pid/comm" 2>/dev/null || true))"
      return 0
    done </proc/locks
  done
  return 1
}

# Another apt or dpkg at work (unattended upgrades often are, on a fresh desktop) holds
# these locks, and apt-get would fail at once: wait for them, a bounded time (QV_APT_WAIT
# seconds, 600 by default), and say so. QV_TEST_APT_LOCKS stands in other files for them
# (only the tests set it).
qv_wait_for_apt() {
  local locks=(${QV_TEST_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/apt/lists/lock})
  local wait=${QV_APT_WAIT:-600} start=$SECONDS holder said=""
  while holder=$(qv_apt_lock_holder "${locks[@]}"); do
    if (( SECONDS - start >= wait )); then
      echo "error: another package manager still holds $holder after ${wait} s; run this again" \
        "when it is done (or wait longer: QV_APT_WAIT=SECONDS)" >&2
      return 1
    fi
    if [ -z "$said" ]; then
      echo "Waiting for another package manager to finish: it holds $holder (waiting up to ${wait} s)..."
      said=1
    fi
    sleep 1
  done
  [ -z "$said" ] || echo "The other package manager is done after $(( SECONDS - start )) s."
  QV_APT_WAIT_LEFT=$(( wait - (SECONDS - start) ))
}

# qv_install_deps PACKAGE...: installs those of the packages that are missing.
qv_install_deps() {
  local missing=()
  local p
  for p in "$@"; do
    # npm comes with some builds of nodejs too, which then conflict with Debian's npm.
    if [ "$p" = npm ]; then
      command -v npm >/dev/null 2>&1 || missing+=(npm)
    elif ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
      if ! command -v sudo >/dev/null 2>&1; then
        echo "error: these Debian packages are missing, and must be installed as root (there is no sudo here):" \
          "${missing[*]}" >&2
        echo "As root, run: apt-get update && apt-get install ${missing[*]}" >&2
        echo "Then run this again." >&2
        return 1
      fi
      sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    qv_wait_for_apt
    # apt-get waits itself for what is left of that time, should another apt start meanwhile.
    local lock_wait=(-o "DPkg::Lock::Timeout=$(( QV_APT_WAIT_LEFT > 10 ? QV_APT_WAIT_LEFT : 10 ))")
    $sudo apt-get "${lock_wait[@]}" update
    # Through env, as sudo clears the environment. debconf's warnings (such as that it delays
    # configuring, without apt-utils) concern apt's own setup, not what is installed.
    $sudo env DEBIAN_FRONTEND=noninteractive DEBCONF_NOWARNINGS=yes \
      apt-get "${lock_wait[@]}" install -y --no-install-recommends "${missing[@]}"
  fi
}
