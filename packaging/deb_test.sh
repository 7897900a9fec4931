#!/usr/bin/env bash
# Builds the Debian package of a build folder with cpack, checks its files and its Depends with
# dpkg-deb and the whole package with lintian, and, as root, installs it with apt-get, runs the installed programs on a scratch list
# and removes it again. cpack and dpkg-shlibdeps come with cmake and build-essential (dpkg-dev).
# Usage: deb_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2")

fail() {
  echo "deb_test: $*" >&2
  exit 1
}

version=$(awk -F'"' '/^set\(CPACK_PACKAGE_VERSION / { print $2 }' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no CPack configuration in $build"
deb=$build/shortcut-wizard_${version}_$(dpkg --print-architecture).deb
rm -f "$deb"
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
  cat "$build/cpack.log" >&2
  fail "cpack -G DEB failed"
}
[ -f "$deb" ] || fail "cpack made no ${deb##*/}"

contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
# The window's module, in a folder of its own under a library folder.
module=$(grep -E '^\./usr/lib/(.*/)?shortcut-wizard/shortcut-wizard-window\.so$' <<<"$contents") ||
  fail "the package holds no shortcut-wizard/shortcut-wizard-window.so under /usr/lib"
doc=./usr/share/doc/shortcut-wizard
for file in ./usr/bin/shortcut-wizard ./usr/bin/wizard-replay "$module" \
  ./usr/share/man/man1/shortcut-wizard.1.gz ./usr/share/man/man1/wizard-replay.1.gz \
  ./usr/share/applications/shortcut-wizard.desktop \
  ./usr/share/icons/hicolor/48x48/apps/shortcut-wizard.png "$doc/copyright" "$doc/changelog.gz" \
  ./usr/share/ansible/plugins/modules/desktop_shortcut.py; do
  grep -qx -- "$file" <<<"$contents" || fail "the package holds no $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
# From dpkg-shlibdeps: the C library, and SDL2 through the window's module; by hand: libpng, which
# is opened at run time.
for package in libc6 libsdl2-2.0-0 libpng16-16; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# A private module needs no ldconfig: the package has no maintainer scripts at all.
control=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t)
for script in postinst postrm triggers; do
  ! grep -qx "./$script" <<<"$control" || fail "the package has a $script"
done
# Debian's own check of a package, every error and warning a failure.
command -v lintian >/dev/null || fail "lintian is missing (the package lintian)"
lintian --fail-on error,warning "$deb" >"$build/lintian.log" 2>&1 || {
  cat "$build/lintian.log" >&2
  fail "lintian finds fault with ${deb##*/}"
}
echo "deb_test: ${deb##*/} holds both programs, the window's module, their pages, the entry and" \
  "the icon, the copyright file, the changelog and the Ansible module; lintian is content;" \
  "Depends: $depends"

if [ "$(id -u)" -ne 0 ]; then
  echo "deb_test: not root: the package is not installed and tried (run as root to do so)"
  exit 0
fi
if dpkg-query -W -f='${Status}' shortcut-wizard 2>/dev/null | grep -q "install ok installed"; then
  echo "deb_test: a shortcut-wizard package is already installed here: it is left alone, and the" \
    "new one is not tried"
  exit 0
fi

work=$(mktemp -d)
cleanup() {
  DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=120 \
    shortcut-wizard >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=120 "$deb" \
  >"$work/apt.log" 2>&1 || {
  cat "$work/apt.log" >&2
  fail "apt-get install $deb failed"
}

# The installed programs, not those of the build.
wizard=/usr/bin/shortcut-wizard replay=/usr/bin/wizard-replay
[ "$("$wizard" --version)" = "shortcut-wizard $version" ] || fail "the installed shortcut-wizard"
mkdir "$work/list"
cp "$source/demo/desktop" "$work/list/desktop"
"$wizard" add -C "$work/list" --command 'C:\TOOLS\EDIT.EXE' --name Editor ||
  fail "the installed shortcut-wizard add ended with status $?"
"$wizard" add --once -C "$work/list" --command 'C:\TOOLS\EDIT.EXE' --name Editor 2>"$work/once" ||
  fail "the installed shortcut-wizard add --once ended with status $?"
grep -q "already holds this shortcut" "$work/once" || fail "add --once appended the record again"
(cd "$work/list" && "$replay" "$source/demo/add-shortcut.script") ||
  fail "the installed wizard-replay ended with status $?"
records=$(($(wc -l <"$source/demo/desktop") + 2))
summary=$("$wizard" check -C "$work/list") || fail "the installed check ended with status $?"
grep -q ": $records records; " <<<"$summary" || fail "check says: $summary"
# Ansible finds the installed module without being told where, and it runs the installed program.
ansible_note="ansible-core is not installed: the Ansible module was not tried"
if command -v ansible >/dev/null; then
  export LC_ALL=C.UTF-8 ANSIBLE_HOME=$work/ansible ANSIBLE_LOCAL_TEMP=$work/ansible/tmp
  env -u ANSIBLE_LIBRARY ansible-doc -t module desktop_shortcut >"$work/doc" 2>&1 ||
    fail "ansible-doc does not find the installed desktop_shortcut: $(cat "$work/doc")"
  env -u ANSIBLE_LIBRARY ansible localhost -i localhost, -c local -m desktop_shortcut \
    -a "folder=$work/list command=ANSIBLE.EXE name=Ansible" >"$work/ansible.log" 2>&1 ||
    fail "the installed desktop_shortcut failed: $(cat "$work/ansible.log")"
  tail -n 1 "$work/list/desktop" | grep -q '"Ansible","ANSIBLE.EXE",0' ||
    fail "the installed desktop_shortcut appended: $(tail -n 1 "$work/list/desktop")"
  ansible_note="the Ansible module, found where it was installed, works"
fi
# The window loads its module and the installed SDL2, and gets as far as looking for a display.
status=0
(cd "$work/list" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$wizard" 2>"$work/window") ||
  status=$?
if [ "$status" -ne 5 ] || ! grep -q "^shortcut-wizard: no display: " "$work/window"; then
  fail "the installed window ended with $status: $(cat "$work/window")"
fi
printf '1,2,"a"' >>"$work/list/desktop"
status=0
"$wizard" check -C "$work/list" 2>/dev/null || status=$?
[ "$status" -eq 62 ] || fail "check on a list that ends inside a record ended with $status"
echo "deb_test: the installed add, add --once, check, wizard-replay and the window's module work;" \
  "$ansible_note; the package is removed"
