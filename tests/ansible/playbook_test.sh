#!/usr/bin/env bash
# Runs the playbook desktop_shortcut.yml with Debian's ansible-playbook against this machine over
# a local connection, with the module from packaging/ansible/ and the built shortcut-wizard first
# on the PATH, on a scratch list; then checks the list's bytes. Skips (status 77) when
# ansible-playbook is not installed (the package ansible-core).
# Usage: playbook_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1") source=$(realpath "$2")

fail() {
  echo "playbook_test: $*" >&2
  exit 1
}

if ! command -v ansible-playbook >/dev/null; then
  echo "playbook_test: skipped: ansible-playbook is not installed (the package ansible-core)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/list"
old=$'100,60,"shortcut","Old","OLD",0\r\n'
# The é of "Café" as the PC code page has it.
printf '%s200,160,"shortcut","Caf\x82","C:\\CAFE.EXE",0\r\n' "$old" >"$work/list/desktop"

# ansible-core needs a UTF-8 locale; everything it keeps goes to the scratch folder.
export LC_ALL=C.UTF-8
export ANSIBLE_HOME=$work/ansible ANSIBLE_LOCAL_TEMP=$work/ansible/tmp
export ANSIBLE_REMOTE_TEMP=$work/ansible/remote ANSIBLE_LIBRARY=$source/packaging/ansible
export ANSIBLE_NOCOLOR=1 ANSIBLE_RETRY_FILES_ENABLED=0 ANSIBLE_PYTHON_INTERPRETER=/usr/bin/python3
export PATH=$build:$PATH
ansible-playbook -i localhost, -c local -e "folder=$work/list" \
  "$source/tests/ansible/desktop_shortcut.yml" >"$work/playbook.log" 2>&1 || {
  cat "$work/playbook.log" >&2
  fail "the playbook failed"
}
# Editor added and removed again, the café removed: the first record alone, byte for byte.
printf '%s' "$old" | cmp -s - "$work/list/desktop" ||
  fail "the list ended as: $(od -c "$work/list/desktop")"
[ "$(ls -A "$work/list")" = desktop ] || fail "the list's folder holds more: $(ls -A "$work/list")"
echo "playbook_test: present, absent, check mode, diff and failures as expected"
