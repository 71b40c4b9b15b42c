"""The launcher's compiled modules, from the unpacked release as a player
starts it: Python keeps them in the player's cache folder (a release they
cannot write starts as fast as one they can, and stays as it was unpacked),
takes them only from a folder of the player's that no one else can write,
and compiles a module anew that has changed since, or that it cannot take;
the release's files carry the time of its making, so that a later release
unpacked where this one lay never runs this one's compiled modules."""

import calendar
import os
import pwd
import py_compile
import shutil
import subprocess
import sys
import zipfile

import pytest

import players
import sealed
import wine_tools


def compiled(folder):
    """The compiled modules below folder, with their times."""
    return {os.path.join(root, name): os.stat(os.path.join(root, name)).st_mtime_ns
            for root, _, names in os.walk(folder) for name in names if name.endswith(".pyc")}


def bytecode_folder(home, release, cache=None):
    """Where Python keeps the compiled modules of the release's package in
    the player's cache folder (cache, else home's ~/.cache)."""
    launcher_folder = os.path.join(cache, "marquell-config") if cache else players.cache(home)
    return os.path.join(launcher_folder, "bytecode") + os.path.join(os.path.realpath(release), "marquell_config")


@pytest.mark.parametrize("cache_home", [None, "elsewhere", "relative/folder"])
def test_a_release_the_player_cannot_write_keeps_its_compiled_modules_in_their_cache(nobodys_place, cache_home):
    """As fast as one they can: Python compiles the modules once, into the
    launcher's folder of the player's cache folder (XDG_CACHE_HOME where
    it is a full path), and takes them from there at the next start."""
    folder, release = nobodys_place
    home = os.path.join(folder, "home")
    extra = {}
    cache = None
    if cache_home == "elsewhere":
        cache = extra["XDG_CACHE_HOME"] = os.path.join(home, "elsewhere")
    elif cache_home:
        extra["XDG_CACHE_HOME"] = cache_home  # not a full path: passed over
    machine = sealed.Machine(os.path.join(folder, "machine"))
    machine.system_wine(wine_tools.inf_stamp())
    command = players.as_another_user() + [players.launcher(release), "--dry-run"]
    if os.getuid() != 0:
        for root, _, _ in os.walk(release):
            os.chmod(root, 0o555)  # (nobody, as root's case runs, cannot write root's copy)
    # (The release is the session's: a case that imported the package from
    # its folder with Python's defaults may have left modules there.)
    beside = compiled(release)
    try:
        status, _, output = players.dry_run_command(command, home, machine, **extra)
        assert status == 0, output
        kept = compiled(bytecode_folder(home, release, cache))
        assert os.path.join(bytecode_folder(home, release, cache), "cli.cpython-%d%d.pyc" % sys.version_info[:2]) \
            in kept, sorted(kept)
        assert compiled(release) == beside
        status, _, output = players.dry_run_command(command, home, machine, **extra)
        assert status == 0, output
        assert compiled(bytecode_folder(home, release, cache)) == kept  # nothing compiled again
    finally:
        for root, _, _ in os.walk(release):
            os.chmod(root, 0o755)


def own_release(release, folder):
    """A copy of the release for a case that changes it (without what
    Python left of the session's starts beside its modules)."""
    shutil.copytree(release, folder, ignore=shutil.ignore_patterns("__pycache__"))
    return folder


def release_module(release):
    return os.path.join(release, "marquell_config", "release.py")


def with_version(text, version):
    """release.py's text with another version of the same length."""
    assert len(version) == 3 and 'VERSION = "1.0"' in text
    return text.replace('VERSION = "1.0"', 'VERSION = "%s"' % version)


@pytest.mark.parametrize("how", ["edited where it lies", "a later release unpacked where the last one lay"])
def test_a_module_changed_since_it_was_compiled_runs_as_it_now_is(release, tmp_path, how):
    release = own_release(release, str(tmp_path / "release"))
    version = [players.launcher(release), "--version"]
    assert players.start(version, tmp_path / "home") == (0, "marquell-config 1.0\n")
    module = release_module(release)
    with open(module, encoding="utf-8") as file:
        text = file.read()
    if how == "edited where it lies":
        with open(module, "w", encoding="utf-8") as file:
            file.write(with_version(text, "7.7"))  # the same size
    else:
        # Unpacked anew, every file written again with the time that the
        # next release's zip gives them all.
        later = os.stat(module).st_mtime_ns + 86400 * 10**9
        os.remove(module)
        with open(module, "w", encoding="utf-8") as file:
            file.write(with_version(text, "7.7"))
        for root, _, names in os.walk(release):
            for name in names:
                os.utime(os.path.join(root, name), ns=(later, later))
    assert players.start(version, tmp_path / "home") == (0, "marquell-config 7.7\n")
    assert players.start(version, tmp_path / "home") == (0, "marquell-config 7.7\n")  # as it was compiled anew


def test_the_releases_files_carry_the_time_of_its_making_not_a_fixed_one(pytestconfig):
    """Every file the time of the commit that the release was made from (or
    of its making, from a checkout with changes not committed), so that a
    later release unpacked where this one lay never runs this one's
    compiled modules."""
    zip_path = pytestconfig.getoption("--release-zip")
    if not zip_path:
        pytest.skip("needs --release-zip")
    with zipfile.ZipFile(zip_path) as release:
        made = {calendar.timegm(entry.date_time + (0, 0, 0)) for entry in release.infolist()}  # (written in UTC)
    committed = int(subprocess.run(["git", "log", "-1", "--format=%ct"], cwd=os.path.dirname(os.path.abspath(
        __file__)), stdout=subprocess.PIPE, universal_newlines=True, check=True).stdout)
    assert len(made) == 1 and min(made) >= committed - 2, made  # (a zip keeps a time to two seconds)


def not_compiled_code(path):
    with open(path, "wb") as file:
        file.write(b"\x00\xff not compiled code \x80" * 100)


def another_pythons(path):
    """As another version of Python writes it: its own magic number first."""
    with open(path, "rb") as file:
        data = file.read()
    with open(path, "wb") as file:
        file.write(b"\x00\x00\r\n" + data[4:])


@pytest.mark.parametrize("spoil", [not_compiled_code, another_pythons])
def test_a_compiled_module_python_cannot_take_is_compiled_anew(release, tmp_path, sketch, machine, wine, spoil):
    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"))
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix, output
    path = os.path.join(bytecode_folder(home, release), "cli.cpython-%d%d.pyc" % sys.version_info[:2])
    with open(path, "rb") as file:
        whole = file.read()
    spoil(path)
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix, output
    with open(path, "rb") as file:
        assert file.read() == whole  # written anew
    written_at = os.stat(path).st_mtime_ns
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix, output
    assert os.stat(path).st_mtime_ns == written_at  # taken, nothing compiled again


def plant_version(release, bytecode, version):
    """Puts a compiled release.py that says version where Python looks for
    the release's (bytecode), made for the source as it is (its time and
    size): what another user could leave in a folder they can write."""
    module = release_module(release)
    with open(module, encoding="utf-8") as file:
        text = file.read()
    source = os.path.join(os.path.dirname(bytecode), "planted", "release.py")
    os.makedirs(os.path.dirname(source), exist_ok=True)
    with open(source, "w", encoding="utf-8") as file:
        file.write(with_version(text, version))
    info = os.stat(module)
    os.utime(source, ns=(info.st_atime_ns, info.st_mtime_ns))
    py_compile.compile(source, cfile=os.path.join(bytecode, "release.cpython-%d%d.pyc" % sys.version_info[:2]),
                       doraise=True, invalidation_mode=py_compile.PycInvalidationMode.TIMESTAMP)
    shutil.rmtree(os.path.dirname(source))


# The launcher's folder in the player's cache folder: whose it is and who
# can write it, and whether Python may take the compiled modules there.
CACHE_FOLDERS = [
    ("the player's own", True),
    ("made by another user first", False),
    ("its folder of compiled modules writable by the player's group", False),
    ("writable by everyone", False),
]


@pytest.mark.parametrize("folder, taken", CACHE_FOLDERS, ids=[row[0] for row in CACHE_FOLDERS])
def test_compiled_modules_are_taken_only_from_a_cache_folder_no_one_else_can_write(release, tmp_path, machine, folder,
                                                                                   taken):
    release = own_release(release, str(tmp_path / "release"))
    home = tmp_path / "home"
    version = [players.launcher(release), "--version"]
    assert players.start(version, home) == (0, "marquell-config 1.0\n")
    launcher_folder = players.cache(home)
    bytecode = bytecode_folder(home, release)
    plant_version(release, bytecode, "6.6")
    if folder == "made by another user first":
        if os.getuid() == 0:
            nobody = pwd.getpwnam("nobody")
            for root, names, files in os.walk(launcher_folder):
                for name in [root] + [os.path.join(root, entry) for entry in names + files]:
                    os.lchown(name, nobody.pw_uid, nobody.pw_gid)
        else:
            # Shown to the start as a folder of another user's.
            theirs = str(tmp_path / "theirs")
            os.rename(launcher_folder, theirs)
            machine.foreign_folder(launcher_folder, theirs)
    elif "group" in folder:
        os.chmod(os.path.join(launcher_folder, "bytecode"), 0o770)
    elif "everyone" in folder:
        os.chmod(launcher_folder, 0o777)
    with open(os.path.join(bytecode, "release.cpython-%d%d.pyc" % sys.version_info[:2]), "rb") as file:
        planted = file.read()
    said = players.start(version, home, machine)
    assert said == (0, "marquell-config %s\n" % ("6.6" if taken else "1.0")), said
    if not taken:
        with open(os.path.join(bytecode, "release.cpython-%d%d.pyc" % sys.version_info[:2]), "rb") as file:
            assert file.read() == planted  # nothing written there either
        assert compiled(release) == {}  # nor beside the modules
