#!/bin/sh
# Builds the Debian package from a finished build tree and checks it as a
# user's machine sees it: its control data and file list, the desktop
# entry, the file types, and the unpacked program running its --version and
# --self-test under a virtual X server, from an empty folder.
#   tests/desktop/deb_package_test.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not build the package"; }
deb=$(ls "$work"/out/dalvero_*.deb)

# --- control data -----------------------------------------------------------
[ "$(dpkg-deb -f "$deb" Package)" = dalvero ] || fail "package name"
version=$("$build/dalvero" --version | sed 's/^dalvero //')
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not the program's $version"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
echo "Depends: $(echo $depends)"
for want in libwebkit2gtk-4.1-0 libgtk-3-0 libsqlite3-0 libssl3 fonts-noto-cjk xdg-utils; do
  echo "$depends" | grep -qx "$want" || fail "Depends lacks $want"
done

# --- file list --------------------------------------------------------------
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
icons=/usr/share/icons/hicolor
for want in /usr/bin/dalvero /usr/share/applications/app.dalvero.Dalvero.desktop \
  /usr/share/mime/packages/app.dalvero.Dalvero.xml $icons/scalable/apps/app.dalvero.Dalvero.svg \
  $icons/16x16/apps/app.dalvero.Dalvero.png $icons/48x48/apps/app.dalvero.Dalvero.png \
  $icons/256x256/apps/app.dalvero.Dalvero.png /usr/share/doc/dalvero/license.txt \
  /usr/share/doc/dalvero/copyright; do
  grep -qx ".$want" "$work/files" || fail "the package lacks $want"
done

# The unattended view: a user unit, and an autostart entry the
# administrator may change (a conffile).
for want in /usr/lib/systemd/user/dalvero-kiosk.service /etc/xdg/autostart/app.dalvero.Kiosk.desktop; do
  grep -qx ".$want" "$work/files" || fail "the package lacks $want"
done
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/xdg/autostart/app.dalvero.Kiosk.desktop ||
  fail "the autostart entry is not a conffile"

# --- unpacked: desktop entry and file types ---------------------------------
root=$work/root
dpkg -x "$deb" "$root"
desktop-file-validate "$root/etc/xdg/autostart/app.dalvero.Kiosk.desktop" ||
  fail "desktop-file-validate refuses the autostart entry"
if command -v systemd-analyze >/dev/null 2>&1; then
  # Checked as the user's manager reads it, with the unpacked program in the
  # place of the installed one.
  mkdir -m 700 "$work/runtime"
  sed "s|^ExecStart=dalvero |ExecStart=$root/usr/bin/dalvero |" "$root/usr/lib/systemd/user/dalvero-kiosk.service" \
    >"$work/dalvero-kiosk.service"
  XDG_RUNTIME_DIR="$work/runtime" systemd-analyze --user verify "$work/dalvero-kiosk.service" ||
    fail "systemd-analyze refuses the kiosk unit"
fi
entry=$root/usr/share/applications/app.dalvero.Dalvero.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
grep -qx 'Exec=dalvero %f' "$entry" || fail "the entry does not hand the file to the program"
grep -qx 'Icon=app.dalvero.Dalvero' "$entry" || fail "the entry does not name the icon"
cp -r "$root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime" >/dev/null 2>&1 || fail "update-mime-database refuses the file types"
for want in 'application/x-dalvero-project:\*.qove' 'application/x-dalvero-viewcode:\*.qovc'; do
  grep -q "$want" "$work/mime/globs2" || fail "file type $want is not registered"
done
for type in x-dalvero-project x-dalvero-viewcode; do
  grep -q "application/$type;" "$entry" || fail "the entry does not open application/$type"
done

# --- unpacked: the program runs ---------------------------------------------
mkdir "$work/home" "$work/cwd"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache"
cd "$work/cwd"
[ "$("$root/usr/bin/dalvero" --version)" = "dalvero $version" ] || fail "--version"
out=$(timeout 180 xvfb-run -a -s '-screen 0 1600x1000x24' "$root/usr/bin/dalvero" --self-test "$work/shot.png" 2>&1) ||
  { echo "$out"; fail "--self-test of the unpacked program"; }
echo "$out"
echo "$out" | grep -q '^bridge: Hello self-test' || fail "the bridge did not answer"
echo "$out" | grep -q '^Chinese font: ' || fail "no font for Chinese text"
[ -s "$work/shot.png" ] || fail "no screenshot"
[ -z "$(ls -A "$work/cwd")" ] || fail "the program wrote into the current folder: $(ls -A "$work/cwd")"
[ -f "$XDG_CONFIG_HOME/dalvero/window.conf" ] || fail "the window place is not in the settings folder"
[ -d "$XDG_CACHE_HOME/dalvero/webkit" ] || fail "the web view's caches are not in the cache folder"
echo "package $(basename "$deb") checked"
