# -*- coding: utf-8 -*-
# The Ansible module desktop_shortcut: a thin client of shortcut-wizard, which reads and writes the
# list under its lock; this module only builds the command line and reports what the program
# printed with --json.
# Copyright: (c) 2026 The shortcut-wizard authors
# MIT License (see /usr/share/doc/shortcut-wizard/copyright)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: desktop_shortcut
short_description: Add or remove one shortcut in the desktop list of a DOS-style desktop shell
description:
  - Makes sure that the desktop list C(desktop) in C(folder) holds a record for a shortcut
    (C(state=present)) or holds none (C(state=absent)).
  - The module runs C(shortcut-wizard) on the managed host, found on its PATH, which reads and
    writes the list by its own rules and under its lock. C(present) appends the record only when
    no record holds the same command line, name and icon path (C(shortcut-wizard add --once));
    C(absent) removes every record that holds them (C(shortcut-wizard remove)).
  - In check mode the program is run with C(--dry-run) and nothing is written.
  - With C(--diff) the records added or removed are shown as the list holds them.
version_added: "1.0.0"
author:
  - The shortcut-wizard authors
requirements:
  - shortcut-wizard (the Debian package of the same name) on the managed host's PATH
options:
  folder:
    description:
      - The folder that holds the list file C(desktop). The list must exist; it is never created.
    type: path
    required: true
  command:
    description:
      - The command line the shortcut starts.
      - For C(state=present) at most 100 characters of code 30 to 126 but the double quote, as the
        wizard's field takes; for C(state=absent) any text a record may hold.
    type: str
    required: true
  name:
    description:
      - The name of the shortcut, for C(state=present) at most 10 characters.
    type: str
    required: true
  icon:
    description:
      - The path of the shortcut's icon. Empty or not given, the default icon C(shortcut).
    type: str
  state:
    description:
      - Whether a record for the shortcut should be in the list.
    type: str
    choices: [present, absent]
    default: present
attributes:
  check_mode:
    support: full
  diff_mode:
    support: full
notes:
  - The list's texts are in the PC code page 437; C(shortcut-wizard) converts them from and to
    UTF-8.
"""

EXAMPLES = r"""
- name: Put the editor on every desktop
  desktop_shortcut:
    folder: /srv/desk
    command: 'C:\TOOLS\EDIT.EXE'
    name: Editor
    icon: 'C:\ICONS\EDIT.ICO'

- name: Take the old game off again
  desktop_shortcut:
    folder: /srv/desk
    command: 'C:\GAMES\CHESS.EXE'
    name: Chess
    state: absent
"""

RETURN = r"""
path:
  description: The full path of the list.
  returned: success
  type: str
  sample: /srv/desk/desktop
records:
  description:
    - The records added or removed, or, when nothing changed, the records found that already hold
      the shortcut; in check mode those that would be added or removed.
    - Each as C(shortcut-wizard list --json) prints it; the texts converted from the PC code page
      437.
  returned: success
  type: list
  elements: dict
  contains:
    line:
      description: The line of the list on which the record begins.
      type: int
    first:
      description: The record's first integer.
      type: int
    second:
      description: The record's second integer.
      type: int
    icon:
      description: The icon path.
      type: str
    name:
      description: The name of the shortcut.
      type: str
    command:
      description: The command line.
      type: str
    last:
      description: The record's last integer.
      type: int
  sample:
    - line: 5
      first: 500
      second: 460
      icon: shortcut
      name: Editor
      command: 'C:\TOOLS\EDIT.EXE'
      last: 0
"""

import json

from ansible.module_utils.basic import AnsibleModule

PROGRAM = "shortcut-wizard"


def record_line(record):
    """The record as the list holds it, without its line break."""
    return '%d,%d,"%s","%s","%s",%d' % (
        record["first"],
        record["second"],
        record["icon"],
        record["name"],
        record["command"],
        record["last"],
    )


def command_line(program, params, check_mode):
    """The program's command line: the texts each follow their option as one argument, so that no
    text is ever read as an option or by a shell."""
    args = [program, "add", "--once"] if params["state"] == "present" else [program, "remove"]
    args += ["--json", "-C", params["folder"], "--command", params["command"]]
    args += ["--name", params["name"]]
    if params["icon"] is not None:
        args += ["--icon", params["icon"]]
    if check_mode:
        args.append("--dry-run")
    return args


def main():
    module = AnsibleModule(
        argument_spec=dict(
            folder=dict(type="path", required=True),
            command=dict(type="str", required=True),
            name=dict(type="str", required=True),
            icon=dict(type="str"),
            state=dict(type="str", choices=["present", "absent"], default="present"),
        ),
        supports_check_mode=True,
    )
    program = module.get_bin_path(PROGRAM)
    if program is None:
        module.fail_json(
            msg="%s is not installed on this host: no %s on its PATH (install the package "
            "shortcut-wizard)" % (PROGRAM, PROGRAM)
        )

    args = command_line(program, module.params, module.check_mode)
    rc, out, err = module.run_command(args, encoding="utf-8")
    if rc != 0:
        module.fail_json(
            msg=err.strip() or "%s ended with status %d" % (PROGRAM, rc),
            rc=rc,
            cmd=args,
            stdout=out,
            stderr=err,
        )
    try:
        result = json.loads(out)
        changed = bool(result["changed"])
        path = result["path"]
        records = result["records"]
    except (ValueError, KeyError, TypeError):
        module.fail_json(
            msg="%s printed no JSON object with changed, path and records; is it older than "
            "this module?" % program,
            cmd=args,
            stdout=out,
            stderr=err,
        )

    response = dict(changed=changed, path=path, records=records)
    if changed and module._diff:
        lines = "".join(record_line(record) + "\n" for record in records)
        adding = module.params["state"] == "present"
        response["diff"] = dict(
            before="" if adding else lines,
            after=lines if adding else "",
            before_header=path,
            after_header=path,
        )
    module.exit_json(**response)


if __name__ == "__main__":
    main()
