"""Stand-ins for programs that a case cannot run for real (a game
launcher's Wine build, the desktop's dialog tool, which waits for a person):
each records how it was called, then either runs a real
program with the same arguments or answers as it was told to."""

import os
import shlex

SEPARATOR = "\037"  # between the fields of a recorded call
END = "\036\n"  # after each call (its fields may hold line breaks)


def program(path, record=None, run=None, answer="", status=0, variables=(), first=None):
    """Writes the stand-in at path. A call records (where record names a
    file) its own path, the environment variables named in variables and
    its arguments; then runs the shell line first, if any (which may answer
    some calls itself); then runs the program run, else prints answer and
    exits with status."""
    fields = ['"$0"'] + ['"${%s:-}"' % name for name in variables]
    lines = ["#!/bin/sh"]
    if record:
        lines.append("{ for field in %s \"$@\"; do printf '%%s\\037' \"$field\"; done; printf '\\036\\n'; } >>%s"
                     % (" ".join(fields), shlex.quote(record)))
    if first:
        lines.append(first)
    if run:
        lines.append('exec %s "$@"' % shlex.quote(run))
    else:
        lines += ["printf '%%s' %s" % shlex.quote(answer), "exit %d" % status]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write("\n".join(lines) + "\n")
    os.chmod(path, 0o755)
    return path


def calls(record):
    """Each recorded call as the list of its fields: the program's path,
    the variables asked for, then its arguments."""
    if not os.path.exists(record):
        return []
    with open(record, encoding="utf-8") as file:
        return [call.split(SEPARATOR)[:-1] for call in file.read().split(END)[:-1]]
