#!/usr/bin/env bash
# The Debian package made from this build tree: lintian finds nothing to fix, it holds what an
# installed editor needs, and unpacked into a temporary root (not installed) its editor and its
# launcher run as an installed program does, keeping the maps in the per-user data folder.
# Usage: tst_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src="$1" build="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }
# A missing tool is a failure, never a skip: scripts/setup.sh installs them all.
for tool in dpkg-deb dpkg-shlibdeps lintian appstreamcli desktop-file-validate readelf gzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

tmp="$(mktemp -d)"
tmp="$(cd "$tmp" && pwd -P)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  rm -rf "$tmp"
}
trap cleanup EXIT

"$src/scripts/package" --build-dir "$build" --out "$tmp/out" >"$tmp/package.log" 2>&1 ||
  { cat "$tmp/package.log" >&2; fail "scripts/package failed"; }
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")-1"
deb="$tmp/out/plandra_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$tmp/out")"

# No error and no warning (information tags are not counted).
lintian --fail-on error,warning "$deb" >"$tmp/lintian.log" 2>&1 ||
  { cat "$tmp/lintian.log" >&2; fail "lintian reports errors or warnings"; }

depends="$(dpkg-deb -f "$deb" Depends)"
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libsqlite3-0 \
  libturbojpeg0 fonts-nanum qt6-translations-l10n; do
  [[ ", $depends," =~ ,\ $dep[\ ,] ]] || fail "Depends lacks $dep: $depends"
done
others="$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')"
[ -z "$others" ] || fail "not owned by root: $others"

root="$tmp/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/plandra usr/bin/plandra-launch usr/bin/plandra-store usr/share/applications/plandra.desktop \
  usr/share/metainfo/org.plandra.Plandra.metainfo.xml usr/share/doc/plandra/copyright \
  usr/share/doc/plandra/changelog.Debian.gz usr/share/man/man1/plandra.1.gz \
  usr/share/man/man1/plandra-launch.1.gz usr/share/man/man1/plandra-store.1.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
for f in "$root"/usr/bin/*; do
  ! readelf -S --wide "$f" | grep -qE ' \.(symtab|debug_[a-z]+) ' || fail "$f is not stripped"
done
# Each icon at its size: the width and height of the PNG header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}'; }
for icon in 48x48:48x48 48x48@2:96x96 256x256:256x256 256x256@2:512x512; do
  file="$root/usr/share/icons/hicolor/${icon%%:*}/apps/plandra.png"
  [ -f "$file" ] || fail "the package lacks the icon ${icon%%:*}"
  [ "$(png_size "$file")" = "${icon#*:}" ] || fail "${icon%%:*} icon is $(png_size "$file")"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/org.plandra.Plandra.metainfo.xml" \
  >"$tmp/appstream.log" 2>&1 || { cat "$tmp/appstream.log" >&2; fail "AppStream metadata"; }
# Hints are advice (two main categories), not faults.
entry="$(desktop-file-validate "$root/usr/share/applications/plandra.desktop" 2>&1)" ||
  fail "desktop entry: $entry"
! grep -v ': hint: ' <<<"$entry" | grep -q . || fail "desktop entry: $entry"
zcat "$root/usr/share/doc/plandra/changelog.Debian.gz" | head -1 | grep -qF "plandra ($version)" ||
  fail "changelog does not name $version"

# An installed editor's surroundings: a home of its own, no application-folder override.
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/config" XDG_DATA_HOME="$tmp/home/data"
export QT_QPA_PLATFORM=offscreen
unset PLANDRA_APP_DIR PLANDRA_LAUNCH_FD
mkdir -p "$HOME"
data="$XDG_DATA_HOME/Plandra/약도"
ini="$XDG_CONFIG_HOME/Plandra/약도.ini"
editor="$root/usr/bin/plandra"
tree() { (cd "$root" && find . -printf '%p %s %T@\n' | sort); }
before="$(tree)"

# The process has its SIGTERM handler in place.
catches_term() {
  local mask
  mask="$(awk '/^SigCgt:/ {print $2}' "/proc/$1/status" 2>/dev/null)" || return 1
  [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}
# The child of $1 that runs the unpacked editor, once it catches SIGTERM.
ready_editor() {
  local status pid
  for status in /proc/[0-9]*/status; do
    pid="${status#/proc/}" pid="${pid%/status}"
    [ "$(awk '/^PPid:/ {print $2}' "$status" 2>/dev/null)" = "$1" ] || continue
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$editor" ] && catches_term "$pid" &&
      { echo "$pid"; return 0; }
  done
  return 1
}
# Waits at most 30 seconds for a command to succeed while process $1 lives.
wait_for() {
  local pid="$1"; shift
  for _ in $(seq 300); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
# Ends process $1 with SIGTERM (a launcher passes it on to its editor) and gives its exit
# status; a process that has not ended (become a zombie) within 60 seconds is killed.
terminate() {
  kill -TERM "$1"
  local state=""
  for _ in $(seq 600); do
    state="$(awk '/^State:/ {print $2}' "/proc/$1/status" 2>/dev/null)" || true
    [ -z "$state" ] || [ "$state" = Z ] && break
    sleep 0.1
  done
  [ -z "$state" ] || [ "$state" = Z ] || { echo "process $1 did not end" >&2; kill -KILL "$1"; }
  wait "$1"
}
section_value() { # section key: the value in the settings file
  awk -v s="[$1]" -v k="$2" '/^\[/ {in_s = ($0 == s)} in_s && index($0, k "=") == 1 {
    print substr($0, length(k) + 2)}' "$ini"
}

# The editor alone, as the desktop would start it without launch values.
"$editor" >"$tmp/editor.log" 2>&1 &
pid=$!
pids+=("$pid")
wait_for "$pid" catches_term "$pid" || { cat "$tmp/editor.log" >&2; fail "the editor did not start"; }
rc=0
terminate "$pid" || rc=$?
[ "$rc" = 0 ] || { cat "$tmp/editor.log" >&2; fail "the editor ended with status $rc"; }
[ -d "$data/Maps" ] || fail "no $data/Maps"
[ -f "$data/MapDb/00001.mdb" ] || fail "no $data/MapDb/00001.mdb"
[ "$(section_value 환경설정 Plandra)" = 1 ] || fail "Plandra is not 1: $(cat "$ini")"
[ "$(section_value 사용자 MapVal)" = "$data/Maps/Utitle.jpg" ] || fail "MapVal: $(cat "$ini")"

# The launcher finds the editor beside it and the Maps folder that editor uses.
"$root/usr/bin/plandra-launch" --code 7 --new >"$tmp/launch.out" 2>"$tmp/launch.err" &
launcher=$!
pids+=("$launcher")
child=""
wait_for "$launcher" eval 'child="$(ready_editor "$launcher")"' ||
  { cat "$tmp/launch.err" >&2; fail "the launcher started no editor beside it"; }
pids+=("$child")
rc=0
terminate "$launcher" || rc=$?
[ "$rc" = 0 ] || { cat "$tmp/launch.err" >&2; fail "the launcher ended with status $rc"; }
grep -qx 'Plandra=1' "$tmp/launch.out" || fail "launcher printed: $(cat "$tmp/launch.out")"
grep -qx 'OccurErr=0' "$tmp/launch.out" || fail "launcher printed: $(cat "$tmp/launch.out")"
grep -qxF "MapVal=$data/Maps/Utitle.jpg" "$tmp/launch.out" ||
  fail "launcher printed: $(cat "$tmp/launch.out")"
[ -f "$data/MapDb/00007.mdb" ] || fail "no $data/MapDb/00007.mdb"

# The store tool runs from the unpacked tree and describes both of its commands.
"$root/usr/bin/plandra-store" --help >"$tmp/store.out" 2>&1 ||
  { cat "$tmp/store.out" >&2; fail "plandra-store --help"; }
grep -q "plandra-store export CONNINFO CODE FILE.mdb" "$tmp/store.out" ||
  fail "plandra-store --help: $(cat "$tmp/store.out")"

# Nothing was written beside the programs, nor anywhere else in the unpacked tree.
[ "$(tree)" = "$before" ] || fail "the unpacked tree changed: $(diff <(echo "$before") <(tree))"
echo "package $(basename "$deb"): lintian clean, unpacked editor and launcher ran"
