"""Shared fixtures of the launcher's tests.

The launcher's modules are imported from linux/ of this checkout; the cases
that start the launcher as a player does take it from the release zip
(--release-zip), and look at the dialog with the probe (--probe). Every
case works in homes and prefixes of its own under pytest's temporary
folder; the registry files in them are written by this machine's Wine, and
the prefixes are copies of ones made once a run (templates.py). Its starts
run on a machine of its own, sealed off from this one (sealed.py): the
machine fixture, or the bare machine where a case names none.
"""

import os
import pwd
import shutil
import subprocess
import sys
import tempfile

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "linux"))
sys.path.insert(0, HERE)

import displays  # noqa: E402
import sealed  # noqa: E402
import wine_tools  # noqa: E402
from templates import Templates  # noqa: E402


def pytest_addoption(parser):
    parser.addoption("--release-zip", help="the release zip whose launcher the player cases start")
    parser.addoption("--probe", help="launcher_probe.exe, which looks at the dialog from inside the prefix")


def shared_folder(tmp_path_factory):
    """The run's folder, which the workers that run its cases side by side
    share."""
    base = tmp_path_factory.getbasetemp()
    return base.parent if os.environ.get("PYTEST_XDIST_WORKER") else base


@pytest.fixture(scope="session", autouse=True)
def sealed_machines(tmp_path_factory):
    """The run's locales and bare machine (sealed.py); at the end, no start
    may have reached this machine's own dialog tools, and no Wine of the
    run's cases may still run (what does is ended)."""
    sealed.seal(str(shared_folder(tmp_path_factory)), str(tmp_path_factory.getbasetemp()))
    yield
    assert sealed.tripped() == [], "a start reached this machine's PATH: %s" % sealed.tripped()
    left = wine_tools.end_every_wine_in([tmp_path_factory.getbasetemp()])
    assert left == {}, "Wine still ran in the run's prefixes at its end, and was ended: %s" % left


# Folders of the case's own outside its tmp_path (nobodys_place's), whose
# prefixes' Wine ends with the case too.
_case_folders = []


@pytest.fixture(autouse=True)
def wine_ends_with_the_case(tmp_path):
    """After the case and its fixtures, no Wine may run in its prefixes:
    each prefix's fixture ends the Wine it started there, whatever the
    case's outcome. What still runs is ended, and fails the case."""
    yield
    folders, _case_folders[:] = [str(tmp_path)] + _case_folders, []
    left = wine_tools.end_every_wine_in(folders)
    if left:
        pytest.fail("Wine still ran in the case's prefixes after it, and was ended: %s" % "; ".join(
            "%s: %s" % (prefix, ", ".join(command for _, command in processes)) for prefix, processes in left.items()))


@pytest.fixture
def machine(tmp_path):
    """The machine of this case's starts: its PATH holds the entry point's
    programs alone, and it has no desktop, until the case says more."""
    return sealed.Machine(str(tmp_path / "machine"))


@pytest.fixture(scope="session")
def templates(tmp_path_factory):
    """The prefixes of each kind, shared by the cases of this run (and by
    the workers that run them side by side)."""
    templates = Templates(str(shared_folder(tmp_path_factory) / "wine-templates"))
    yield templates
    templates.stop()
    # The cases' copies share the templates' large files: none may change.
    assert templates.changed_since_made() == []


@pytest.fixture(scope="session")
def real_prefix(templates):
    """A 64-bit prefix made by this machine's Wine, holding Marquell's
    settings, with its registry files on disk. Read it; never change it."""
    return templates.path("settings64")


@pytest.fixture(scope="session")
def plain_prefix(templates):
    """A 64-bit prefix of this machine's Wine without Marquell's settings.
    Read it; never change it."""
    return templates.path("plain64")


@pytest.fixture(scope="session")
def prepared_prefix(templates):
    """A 64-bit prefix holding Marquell's settings, prepared for Japanese
    text as the launcher prepares one. Read it; never change it."""
    return templates.path("prepared64")


@pytest.fixture(scope="session")
def keys_prefix(templates):
    """A 64-bit prefix whose Marquell keys hold no value, prepared. Read it;
    never change it."""
    return templates.path("keys64")


@pytest.fixture(scope="session")
def decoy_prefix(templates):
    """A prefix without Marquell's settings, with a key whose name begins
    like theirs and a value that holds their key's text."""
    return templates.path("decoy64")


@pytest.fixture
def prefix_copy(templates, tmp_path):
    """prefix_copy(kind, whole=False): a prefix of that kind of this case's
    own, ended and removed after the case (whole, for a case in which Wine
    updates the prefix: see Templates.copy)."""
    made = []

    def copy(kind, whole=False):
        made.append(templates.copy(kind, str(tmp_path / kind), whole=whole))
        return made[-1]

    yield copy
    for prefix in made:
        wine_tools.stop(prefix)
        shutil.rmtree(prefix, ignore_errors=True)


@pytest.fixture
def unserved_display():
    """The number of a display that nothing serves, held by the case for
    its length (displays.Held): a connection there is refused at once."""
    held = displays.Held()
    yield held.number
    held.close()


@pytest.fixture
def silent_display():
    """The number of a display whose host takes no connection and never
    answers, held by the case (displays.Held): reached on TCP
    (127.0.0.1:N)."""
    held = displays.Held(silent=True)
    yield held.number
    held.close()


@pytest.fixture
def wine(machine):
    """A stand-in for the system's Wine, of this machine's stamp, on the
    case's machine, that ends at once as if the dialog had been closed: its
    record of calls (stand_ins.wine_calls)."""
    return machine.system_wine(wine_tools.inf_stamp())


@pytest.fixture
def sketch(real_prefix):
    """sketch(folder, source=real_prefix): the files of a prefix that the
    launcher reads to choose (its registry files and time stamp), copied
    into folder. Were the launcher to start Wine there, Wine would fill the
    folder with a whole prefix, which the cases that must refuse check."""

    def copy(folder, source=None):
        source = source or real_prefix
        os.makedirs(folder, exist_ok=True)
        for name in ("user.reg", "system.reg", "userdef.reg", ".update-timestamp"):
            shutil.copy2(os.path.join(source, name), os.path.join(folder, name))
        return folder

    return copy


@pytest.fixture(scope="session")
def release(request, tmp_path_factory):
    """The release unpacked as a player unpacks it: its folder."""
    zip_path = request.config.getoption("--release-zip")
    if not zip_path:
        pytest.skip("needs --release-zip")
    target = tmp_path_factory.mktemp("release")
    subprocess.run(["unzip", "-q", os.path.abspath(zip_path), "-d", str(target)], check=True)
    (folder,) = [entry for entry in target.iterdir() if entry.is_dir()]
    return str(folder)


@pytest.fixture(scope="session")
def probe(request):
    path = request.config.getoption("--probe")
    if not path:
        pytest.skip("needs --probe")
    return os.path.abspath(path)


@pytest.fixture
def nobodys_place(release):
    """A folder that the user the case runs as can use: its own when not
    root, else nobody's (with a copy of the release that nobody can read)."""
    folder = tempfile.mkdtemp(prefix="marquell-unreadable.")
    _case_folders.append(folder)
    os.chmod(folder, 0o755)
    copy = os.path.join(folder, "release")
    shutil.copytree(release, copy)
    for name in ("home", "machine", "wine"):
        os.makedirs(os.path.join(folder, name))
        if os.getuid() == 0:
            os.chown(os.path.join(folder, name), pwd.getpwnam("nobody").pw_uid, pwd.getpwnam("nobody").pw_gid)
    yield folder, copy
    shutil.rmtree(folder, ignore_errors=True)
