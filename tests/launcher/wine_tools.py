"""This machine's Wine, for making and reading the tests' prefixes."""

import os
import re
import signal
import subprocess

import sealed

TIMEOUT = 300


def environment(prefix, **extra):
    """This machine's environment for its Wine in prefix, with the tests'
    machines' locales and fonts rather than this machine's (the prefix's
    regional settings and fonts follow them), with extra."""
    env = sealed.of_the_machines(dict(os.environ))
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    env.pop("WINEARCH", None)
    env.update(extra)
    return env


def make_prefix(prefix, arch=None, **extra):
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    if arch:
        extra["WINEARCH"] = arch
    subprocess.run(["wineboot", "-i"], env=environment(prefix, **extra), check=True, timeout=TIMEOUT,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    stop(prefix)  # its registry files reach the disk


def reg_add(prefix, key, name, kind, data, **extra):
    subprocess.run(["wine", "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"],
                   env=environment(prefix, **extra), check=True, timeout=TIMEOUT, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def reg_delete(prefix, key, name=None):
    command = ["wine", "reg", "delete", key] + (["/v", name] if name else []) + ["/f"]
    subprocess.run(command, env=environment(prefix), timeout=TIMEOUT, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def reg_query(prefix, key, name, **extra):
    """(type, data) as reg.exe prints them, or None."""
    done = subprocess.run(["wine", "reg", "query", key, "/v", name], env=environment(prefix, **extra),
                          timeout=TIMEOUT, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    for line in done.stdout.decode("utf-8", "replace").splitlines():
        # reg.exe sets the name, the type and the data apart by four spaces.
        match = re.match(r"^    (.*?)    (REG_[A-Z_]+)(?:    (.*))?$", line.rstrip("\r"))
        if match and match.group(1).casefold() == name.casefold():
            return match.group(2), match.group(3) or ""
    return None


def regedit_export(prefix, key, target):
    folder, name = os.path.split(target)
    subprocess.run(["wine", "regedit", "/E", name, key], env=environment(prefix), cwd=folder, check=True,
                   timeout=TIMEOUT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop(prefix):
    """Ends the prefix's Wine: its wineserver (which writes the registry
    files first) and with it every program of Wine's there, then waits for
    its end; what a server that no longer answers leaves is killed."""
    env = environment(prefix)
    for option in ("-k", "-w"):
        try:
            subprocess.run(["wineserver", option], env=env, timeout=60, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            pass  # killed below
    for pid, _ in running_in([prefix]).get(os.path.realpath(prefix), []):
        _kill(pid)


def running_in(folders):
    """Wine's processes (its server and its programs, of this machine's
    Wine or a build's) whose prefix lies in one of folders: {the prefix's
    real path: [(process id, command line)]}. A process's prefix is its
    WINEPREFIX, else its home's .wine, as Wine takes it."""
    below = [os.path.realpath(str(folder)) for folder in folders]
    found = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            if not os.path.basename(os.readlink("/proc/%s/exe" % pid)).startswith("wine"):
                continue
            with open("/proc/%s/environ" % pid, "rb") as file:
                variables = dict(entry.partition(b"=")[::2] for entry in file.read().split(b"\0") if entry)
            with open("/proc/%s/cmdline" % pid, "rb") as file:
                command = file.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except OSError:
            continue  # ended meanwhile, or not ours to read
        prefix = variables.get(b"WINEPREFIX") or os.path.join(variables.get(b"HOME", b"/"), b".wine")
        prefix = os.path.realpath(os.fsdecode(prefix))
        if any(prefix == folder or prefix.startswith(folder + os.sep) for folder in below):
            found.setdefault(prefix, []).append((int(pid), command))
    return found


def end_every_wine_in(folders):
    """Ends the Wine of every prefix in folders (stop): what ran there
    before, as running_in gives it."""
    found = running_in(folders)
    for prefix in found:
        stop(prefix)
    return found


def _kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def inf_stamp():
    """The time stamp that this machine's Wine leaves in its prefixes."""
    return str(int(os.stat("/usr/share/wine/wine.inf").st_mtime))


def saved_registry(prefix, wanted=None):
    """The keys of the prefix's user.reg (those below wanted, where given),
    as the launcher reads the file."""
    # (Imported here: the benchmark uses this module without the package.)
    from marquell_config.formats import wine_registry
    from marquell_config.wine.registry_files import RegistryFiles

    return wine_registry.parse_saved(RegistryFiles(prefix).text("user.reg"), wanted)
