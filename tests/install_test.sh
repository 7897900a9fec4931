#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what arrived: the files, the icon's size,
# the desktop entry (desktop-file-validate), the manual pages against the --help texts, the
# versions, the installed wizard-replay running the demo script on a copy of the sample list, and
# the installed shortcut-wizard finding its window's module, in the prefix and moved elsewhere.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR VERSION WINDOW_MODULE (its path in the prefix)
set -euo pipefail
build=$1 source=$2 version=$3 module=$4

fail() {
  echo "install_test: $*" >&2
  exit 1
}

command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (desktop-file-utils)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

for file in bin/shortcut-wizard bin/wizard-replay; do
  [ -x "$prefix/$file" ] || fail "$file is not an installed program"
done
entry=$prefix/share/applications/shortcut-wizard.desktop
icon=$prefix/share/icons/hicolor/48x48/apps/shortcut-wizard.png
doc=$prefix/share/doc/shortcut-wizard
for file in "$entry" "$icon" "$prefix"/share/man/man1/{shortcut-wizard,wizard-replay}.1.gz \
  "$prefix/$module" "$doc/copyright" "$doc/changelog.gz" \
  "$prefix/share/ansible/plugins/modules/desktop_shortcut.py"; do
  [ -f "$file" ] || fail "${file#"$prefix/"} was not installed"
done

# The pages and the changelog are compressed as Debian's tools do it: no name and no time in the
# header, so that two builds give the same bytes. The pages are read from plain copies below.
mkdir "$work/man"
for file in "$prefix"/share/man/man1/{shortcut-wizard,wizard-replay}.1.gz "$doc/changelog.gz"; do
  # Byte 3 holds the flags (bit 3: a name follows), bytes 4-7 the time.
  [ "$(od -An -tx1 -j3 -N5 "$file" | tr -d ' \n')" = 0000000000 ] ||
    fail "${file#"$prefix/"} has a name or a time in its gzip header"
done
for program in shortcut-wizard wizard-replay; do
  gzip -dc "$prefix/share/man/man1/$program.1.gz" >"$work/man/$program.1"
done
gzip -dc "$doc/changelog.gz" | head -n 1 | grep -qx "shortcut-wizard ($version) unstable; urgency=medium" ||
  fail "the changelog's first entry is not for $version"

# A PNG whose header says 48 by 48.
[ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "the icon is no PNG"
[ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = 0000003000000030 ] || fail "the icon is not 48x48"

desktop-file-validate "$entry" || fail "the desktop entry does not validate"
grep -qx 'Exec=shortcut-wizard' "$entry" || fail "the desktop entry starts something else"
grep -qx 'Icon=shortcut-wizard' "$entry" || fail "the desktop entry names another icon"
# Its one action opens the list page even when a folder is remembered.
grep -qx 'Exec=shortcut-wizard --choose-list' "$entry" || fail "the desktop entry lacks its action"
# Menus start programs in the home folder: the entry says where its list is looked for.
grep -q '^Comment=.*home folder' "$entry" || fail "the desktop entry's comment names no folder"

for program in shortcut-wizard wizard-replay; do
  [ "$("$prefix/bin/$program" --version)" = "$program $version" ] || fail "$program --version"
  page=$work/man/$program.1
  grep -q "^\.TH .* \"$program $version\"" "$page" || fail "$program.1 does not carry the version"
  # Every option the program takes is described on its page.
  options=$("$prefix/bin/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
  [ "$program" = shortcut-wizard ] &&
    for command in add check list remove; do
      options+=$'\n'$("$prefix/bin/$program" "$command" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
    done
  # Read whole first: grep -q stopping early would end a pipe's writer with SIGPIPE.
  text=$(sed 's/\\-/-/g' "$page")
  for option in $options; do
    grep -q -- "$option" <<<"$text" || fail "$program.1 does not describe $option"
  done
done

# The installed replay tool plays the demo on a copy of the sample list.
mkdir "$work/run"
cp "$source/demo/desktop" "$work/run/desktop"
(cd "$work/run" && "$prefix/bin/wizard-replay" --shots shots "$source/demo/add-shortcut.script") ||
  fail "the installed wizard-replay ended with status $?"
last=$(tail -n 1 "$work/run/desktop")
[ "$last" = $'500,460,"C:\\ICONS\\CHESS.ICO","Chess","C:\\GAMES\\CHESS\\CHESS.EXE /EASY",0\r' ] ||
  fail "the demo appended: $last"
[ -f "$work/run/shots/page-3-icon.png" ] || fail "the demo took no pictures"
# The replay's manual page example runs as written, in a shell, with the installed programs.
page=$work/man/wizard-replay.1
example=$(sed -n '/^\.SH EXAMPLES/,/^\.SH/p' "$page" | sed -n '/^\.nf/,/^\.fi/{/^\.[nf][fi]$/d;p;}' |
  sed -n '1,/^tail /p' | sed 's/\\-/-/g; s/\\e/\\/g')
printed=$(cd "$work" && TMPDIR=$work PATH=$prefix/bin:$PATH bash -euo pipefail -c "$example") ||
  fail "the example of wizard-replay.1 failed: $example"
# The record ends in CR LF, as every record does.
[ "$(tail -n 1 <<<"$printed")" = $'200,160,"shortcut","Editor","EDIT.COM",0\r' ] ||
  fail "the example of wizard-replay.1 printed: $printed"
ls "$work"/tmp.*/shots/final.png >/dev/null || fail "the example of wizard-replay.1 took no picture"
grep -q '^200,160,"shortcut","Editor","EDIT.COM",0$' "$page" ||
  fail "wizard-replay.1 shows another record than its example appends"

# The exit statuses the pages give for the lock, a read-only file system and no permission.
for program in shortcut-wizard wizard-replay; do
  page=$work/man/$program.1
  text=$(sed 's/\\-/-/g' "$page" | tr '\n' ' ')
  for phrase in "70 the list locked by another program for 10 seconds or a read-only file system" \
    "75 no permission to read and write the list or not a regular file"; do
    grep -qF "$phrase" <<<"$text" || fail "$program.1 does not say: $phrase"
  done
done

# The window's module is found from the program's own folder, wherever the installation lies: the
# window gets as far as trying the display named (one that is not there), which only the module
# does; without one named the program would not load the module at all.
mkdir "$work/list"
cp "$source/demo/desktop" "$work/list/desktop"
for place in prefix moved; do
  [ "$place" = prefix ] || mv "$prefix" "$work/$place"
  status=0
  # SDL's look at the display leaks in system libraries, which the sanitizers' builds pass over.
  (cd "$work/list" && env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:9999 \
    LSAN_OPTIONS="suppressions=$source/tests/window/lsan.supp:print_suppressions=0" \
    "$work/$place/bin/shortcut-wizard" 2>"$work/window.err") || status=$?
  if [ "$status" -ne 5 ] || ! grep -q '^shortcut-wizard: no display: DISPLAY=":9999"' "$work/window.err"; then
    fail "the window installed in $place/ ended with $status: $(cat "$work/window.err")"
  fi
done

echo "install_test: all installed files check out"
