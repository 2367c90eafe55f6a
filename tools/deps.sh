# Sourced by run.sh and test.sh: installs the Debian 12 packages the project needs.
QV_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  zlib1g-dev libisal-dev libssl-dev
  qt6-base-dev qt6-image-formats-plugins libqt6network6 libgl-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth fonts-dejavu-core
  qt6-translations-l10n
  python3 python3-xlsxwriter python3-openpyxl python3-pil python3-xlwt python3-xlrd
)

qv_install_deps() {
  local missing=()
  local p
  for p in "${QV_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  # npm (the encrypted-package round trip installs officecrypto-tool with it) comes with
  # some builds of nodejs, which then conflict with Debian's npm package.
  if ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
  fi
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}
