"""Starting the launcher from the unpacked release as a player does."""

import os
import pwd
import shutil
import stat
import subprocess

import stand_ins

# What a test start keeps of the machine's environment; the rest is the
# case's own (its home, its PATH, its display).
KEPT = ("LANG", "LC_ALL", "DISPLAY", "XAUTHORITY", "TMPDIR", "LOCPATH")


def environment(home, **extra):
    env = {name: os.environ[name] for name in KEPT if name in os.environ}
    env.update(HOME=str(home), PATH=os.environ["PATH"], MARQUELL_MESSAGES="terminal", WINEDEBUG="-all")
    for name, value in extra.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def start(command, home, timeout=600, **extra):
    """Runs the launcher's command line to its end: (status, output)."""
    done = subprocess.run(command, env=environment(home, **extra), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=timeout)
    return done.returncode, done.stdout.decode("utf-8", "replace")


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


def dry_run(release, home, **extra):
    """The launcher's plan: (status, {"prefix": ..., "program": ..., "wine": ...}, output)."""
    return dry_run_command([launcher(release), "--dry-run"], home, **extra)


def dry_run_command(command, home, **extra):
    status, output = start(command, home, **extra)
    plan = {}
    for line in output.splitlines():
        key, colon, value = line.partition(": ")
        if colon and key in ("prefix", "program", "wine"):
            plan[key] = value
    return status, plan, output


def bin_without(tmp_path, *missing):
    """A PATH folder with this machine's tools but those named missing, as
    on a machine where they are not installed (a Steam Deck has no wine)."""
    folder = tmp_path / ("bin-without-" + "-".join(missing))
    folder.mkdir(exist_ok=True)
    for directory in os.environ["PATH"].split(os.pathsep):
        try:
            names = os.listdir(directory)
        except OSError:
            continue
        for name in names:
            target = folder / name
            if name in missing or target.exists() or name.startswith("wine") and "wine" in missing:
                continue
            os.symlink(os.path.join(directory, name), str(target))
    return str(folder)


def fake_tool(folder, name, answer="", status=0):
    """A stand-in for the desktop's dialog tool (zenity, kdialog) in folder,
    which records how it was asked and answers as a player would; the real
    tool waits for a person. Its record of calls."""
    record = os.path.join(folder, name + ".calls")
    stand_ins.program(os.path.join(folder, name), record, answer=answer, status=status)
    return record


def calls(record):
    """How the dialog tool was asked: each call's arguments."""
    return [call[1:] for call in stand_ins.calls(record)]


# What the stand-in for the system's Wine records of each call besides its
# arguments: the environment that the launcher gave it.
WINE_VARIABLES = ("WINEPREFIX", "WINEARCH", "WINEDEBUG", "WINEDLLPATH", "LC_ALL", "LC_CTYPE", "LC_MESSAGES")


def stand_in_wine(folder, stamp):
    """A folder of a stand-in for the system's Wine, bin/wine with
    share/wine/wine.inf dated stamp beside it, that records its calls (with
    WINE_VARIABLES) and ends at once, as if the dialog had been closed; the
    folder to put first on the PATH, and the record."""
    record = os.path.join(folder, "wine.calls")
    stand_ins.program(os.path.join(folder, "bin", "wine"), record, variables=WINE_VARIABLES)
    inf = os.path.join(folder, "share", "wine", "wine.inf")
    os.makedirs(os.path.dirname(inf), exist_ok=True)
    with open(inf, "w") as file:
        file.write("[Version]\n")
    os.utime(inf, (int(stamp), int(stamp)))
    return os.path.join(folder, "bin"), record


def wine_calls(record):
    """Each call of the stand-in Wine: a dict of its variables, and its
    arguments under "arguments"."""
    found = []
    for call in stand_ins.calls(record):
        variables = dict(zip(WINE_VARIABLES, call[1 : 1 + len(WINE_VARIABLES)]))
        variables["arguments"] = call[1 + len(WINE_VARIABLES) :]
        found.append(variables)
    return found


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
    return ["setpriv", "--reuid=nobody", "--regid=%d" % pwd.getpwnam("nobody").pw_gid, "--clear-groups"]


def owned_by_the_user(path):
    """Gives path and all below it to the user that as_another_user runs
    programs as."""
    if os.getuid() == 0:
        user = pwd.getpwnam("nobody")
        for folder, names, files in os.walk(path):
            for name in [folder] + [os.path.join(folder, entry) for entry in names + files]:
                os.lchown(name, user.pw_uid, user.pw_gid)
