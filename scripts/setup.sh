# Shared by scripts/run, scripts/test and scripts/bench: install what is missing, configure, build.
# Usage: source scripts/setup.sh; plandra_setup BUILD_DIR [cmake options...]
set -euo pipefail

PLANDRA_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libsqlite3-dev sqlite3 libturbojpeg0-dev libbenchmark-dev
  fonts-nanum fonts-dejavu-core
  poppler-utils desktop-file-utils xvfb xauth openbox xdotool x11-utils
  clang libclang-rt-14-dev
)

plandra_install_packages() {
  local missing=()
  for p in "${PLANDRA_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

plandra_setup() {
  local build_dir="$1"; shift
  plandra_install_packages
  cmake -S "$PLANDRA_ROOT" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$build_dir" -j "$(nproc)"
}

PLANDRA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
