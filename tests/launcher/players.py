"""Starting the launcher from the unpacked release as a player does, on a
machine of the case's own (sealed.Machine: its PATH, desktop and locales;
the bare one where the case names none).

Every start ends within the seconds that the case allows it (QUICK, for a
start that runs no real Wine, unless the case says otherwise), or the case
fails, saying so. A start leaves nothing of its own running when it ends
(a tool that hangs, which the launcher should have ended), or the case
fails, saying what; either way, what is left is ended.
"""

import os
import pwd
import shlex
import shutil
import signal
import stat
import subprocess
import tempfile

import pytest

import sealed

# Seconds for a start that runs no real Wine: a dry run, a refusal, a start
# with a stand-in Wine. (A fraction of a second here, alone.)
QUICK = 30


def environment(home, machine=None, **extra):
    """The environment of a start in home on machine (the bare one by
    default), with extra (a value None leaves the variable out)."""
    return (machine or sealed.bare()).environment(home, **extra)


def start(command, home, machine=None, timeout=QUICK, cwd=None, **extra):
    """Runs the launcher's command line on machine (the bare one by default)
    in home, with the environment's extra, to its end: (status, output).
    A start that has not ended after timeout seconds fails the case."""
    machine = machine or sealed.bare()
    with tempfile.TemporaryFile() as output:
        # A file, not a pipe, for what it says: Wine's server, which a start
        # may leave running, keeps the descriptors it was given.
        process = subprocess.Popen(machine.command(command), env=machine.environment(home, **extra), cwd=cwd,
                                   stdin=subprocess.DEVNULL, stdout=output, stderr=subprocess.STDOUT,
                                   start_new_session=True, preexec_fn=signals_as_a_session_gives_them)
        try:
            status = process.wait(timeout)
        except subprocess.TimeoutExpired:
            end_group(process)
            output.seek(0)
            pytest.fail("The launcher's start %s did not end within %d s, and was ended; it had said:\n%s"
                        % (command, timeout, output.read().decode("utf-8", "replace")))
        left = left_running(process.pid)
        end_group(process)
        output.seek(0)
        said = output.read().decode("utf-8", "replace")
        if left:
            pytest.fail("The launcher's start %s ended, leaving running %s; it had said:\n%s" % (command, left, said))
        return status, said


def signals_as_a_session_gives_them():
    """Ctrl-C's signal as a terminal or a desktop's session gives it to a
    program (a suite run in the background, as ./test runs its parts, has
    its shell ignore it, and every program it starts would)."""
    signal.signal(signal.SIGINT, signal.SIG_DFL)


def left_running(group):
    """The command lines of the processes of the process group that still
    run (not those that ended and wait for their parent)."""
    found = []
    for pid in os.listdir("/proc"):
        try:
            with open("/proc/%s/stat" % pid, "rb") as file:
                stat = file.read()
            # After the name in brackets: state, parent, process group.
            state, _, pgid = stat[stat.rindex(b")") + 2 :].split()[:3]
            if int(pgid) != group or state == b"Z":
                continue
            with open("/proc/%s/cmdline" % pid, "rb") as file:
                found.append(file.read().replace(b"\0", b" ").decode("utf-8", "replace").strip())
        except (OSError, ValueError):
            continue
    return found


def end_group(process):
    """Ends the process, if it runs, and what it started in its session
    (Wine's server leaves it, and is no case's to end)."""
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


def quoted(command):
    """A command as the launcher prints it (a dry run's "wine:" line)."""
    return " ".join(shlex.quote(word) for word in command)


def launcher(release):
    return os.path.join(release, "marquell-config")


def cache(home):
    """The launcher's own folder in the home's cache folder, where it keeps
    the search's cache and its compiled modules."""
    return os.path.join(str(home), ".cache", "marquell-config")


def without_its_cache(home):
    """Takes the launcher's own cache folder out of the home (and ~/.cache
    where that held nothing else), for a case that compares the home with
    what it was: a start may always write there, by design."""
    shutil.rmtree(cache(home), ignore_errors=True)
    try:
        os.rmdir(os.path.dirname(cache(home)))
    except OSError:
        pass  # not there, or the home's own files are in it
    return str(home)


def with_tool_timeout(release, seconds):
    """The launcher of release started as its entry point starts it, but
    giving Wine's tools seconds to end instead of its own limit: a case
    cannot wait out the launcher's minutes for a tool that hangs."""
    code = ("import sys; sys.path.insert(0, %r)\n"
            "from marquell_config.wine import process\n"
            "assert process.TOOL_TIMEOUT > %d, process.TOOL_TIMEOUT\n"
            "process.TOOL_TIMEOUT = %d\n"
            "from marquell_config.cli import main\n"
            "sys.exit(main())" % (release, seconds, seconds))
    return ["python3", "-E", "-S", "-c", code]


# The lines of a dry run's plan, by their keys.
PLAN_KEYS = ("prefix", "program", "copied to", "wine")


def as_planned(value):
    """A value as the dry run's plan writes it, on its line: a tab and a
    line break as \\t and \\n (no case's names hold another control
    character)."""
    return value.replace("\t", "\\t").replace("\n", "\\n")


def dry_run(release, home, machine=None, **extra):
    """The launcher's plan: (status, {"prefix": ..., "program": ..., "wine": ...,
    and "copied to" where it runs a copy}, output)."""
    return dry_run_command([launcher(release), "--dry-run"], home, machine, **extra)


def dry_run_command(command, home, machine=None, **extra):
    status, output = start(command, home, machine, **extra)
    plan = {}
    for line in output.splitlines():
        key, colon, value = line.partition(": ")
        if colon and key in PLAN_KEYS:
            plan[key] = value
    return status, plan, output


def unpacked(release, folder, run_bits=True):
    """The release unpacked into folder (made with its parents): the
    release's own folder there."""
    copy = os.path.join(folder, os.path.basename(release))
    shutil.copytree(release, copy)
    if not run_bits:
        without_run_bits(copy)
    return copy


def plan(output):
    """Every line of a dry run's plan, by its key (the launcher's own
    messages left out)."""
    return dict(line.split(": ", 1) for line in output.splitlines()
                if ": " in line and not line.startswith("marquell-config: "))


def without_run_bits(folder):
    """The release as an unpacking tool that drops the run bits leaves it."""
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            os.chmod(path, stat.S_IMODE(os.stat(path).st_mode) & ~0o111)


def two_prefixes(home, sketch, prepared_prefix):
    """A home whose ~/.wine and a winetricks prefix both hold the settings,
    prepared: the second, then ~/.wine."""
    second = sketch(str(home / ".local" / "share" / "wineprefixes" / "second"), source=prepared_prefix)
    return second, sketch(str(home / ".wine"), source=prepared_prefix)


def as_another_user():
    """The command prefix that runs a program as nobody, for a case that
    needs a file its user cannot read (root reads every file)."""
    if os.getuid() != 0:
        return []
    return [sealed.this_machines("setpriv"), "--reuid=nobody", "--regid=%d" % pwd.getpwnam("nobody").pw_gid,
            "--clear-groups"]


def owned_by_the_user(path):
    """Gives path and all below it to the user that as_another_user runs
    programs as."""
    if os.getuid() == 0:
        user = pwd.getpwnam("nobody")
        for folder, names, files in os.walk(path):
            for name in [folder] + [os.path.join(folder, entry) for entry in names + files]:
                os.lchown(name, user.pw_uid, user.pw_gid)


def fingerprint(folder):
    """Every file below folder with its size, time and content."""
    result = []
    for root, folders, names in os.walk(folder):
        folders.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            if os.path.islink(path):
                result.append((path, os.readlink(path)))
                continue
            with open(path, "rb") as file:
                result.append((path, os.stat(path).st_mtime_ns, file.read()))
    return result
