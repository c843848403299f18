# Shared by scripts/run, scripts/test and scripts/bench: install what is missing, configure, build.
# Usage: source scripts/setup.sh; plandra_setup BUILD_DIR [cmake options...]
set -euo pipefail

# What building and running the editor needs: the toolchain, Qt with its X11 plugins and Korean
# translation, SQLite, PostgreSQL's client library, TurboJPEG and the Korean fonts.
PLANDRA_RUN_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libsqlite3-dev libpq-dev libturbojpeg0-dev
  fonts-nanum fonts-dejavu-core
)
# What the tests, the benchmarks and the fuzzer need besides: the sqlite3 shell (the real-desktop
# tests read the database as another program), Google Benchmark, the PDF rasteriser, the desktop
# entry validator, an X server with a window manager and XTest tools, a real input method (ibus
# with its Hangul engine, on a session bus of the test's own; Qt's ibus plugin comes with Qt),
# clang's fuzzer, what makes and checks the Debian package (dpkg-shlibdeps, lintian, the
# AppStream validator), and the PostgreSQL server (with psql) that scripts/pg-cluster starts
# for the run.
PLANDRA_TEST_PACKAGES=(
  sqlite3 libbenchmark-dev
  poppler-utils desktop-file-utils xvfb xauth openbox xdotool x11-utils imagemagick
  ibus ibus-hangul dbus-daemon
  clang libclang-rt-14-dev
  dpkg-dev lintian appstream
  postgresql
)
# The packages plandra_install_packages installs when missing; scripts/run narrows it to the
# run set.
PLANDRA_PACKAGES=("${PLANDRA_RUN_PACKAGES[@]}" "${PLANDRA_TEST_PACKAGES[@]}")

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

# A throwaway PostgreSQL server for a benchmark run in DIR, stopped when the script ends however
# it ends; exports its connection strings (PLANDRA_TEST_PG_SOCKET, PLANDRA_TEST_PG_TCP) and
# PGPASSFILE for the benchmark programs.
plandra_bench_server() {
  local dir="$1"
  # shellcheck disable=SC2064
  trap "\"$PLANDRA_ROOT/scripts/pg-cluster\" stop \"$dir\" >/dev/null 2>&1 || true" EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  "$PLANDRA_ROOT/scripts/pg-cluster" start "$dir" >&2 || { echo "the benchmarks' server did not start" >&2; exit 1; }
  # shellcheck disable=SC1091
  source "$dir/env"
}

PLANDRA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
