"""The search's cache, from the release as a player starts it: what a start
learnt of each registry file is taken by the next one while the file is as
it was, and never where the file changed, the cache is not one this release
wrote for this user whole, or cannot be written.

What a start took from the cache shows in a prefix whose file changed in a
way the cache cannot see (its bytes rewritten in place, its size, time and
inode kept): a start that takes the cache misses the settings that the
change added, one that reads the file finds them. The registry files are
written by this machine's Wine; the change turns the key MarquellTrial
into Marquell\\Tri, the same number of bytes."""

import os
import shutil
import subprocess
import time

import pytest

import players
import sealed
import wine_tools

TRIAL = b"[Software\\\\Tessaline\\\\MarquellTrial]"
BELOW_MARQUELLS = b"[Software\\\\Tessaline\\\\Marquell\\\\Tri]"
HOUR_NS = 3600 * 10**9


def settled(path):
    """Dates path an hour back, long enough for the cache to trust it."""
    then = time.time_ns() - HOUR_NS
    os.utime(path, ns=(then, then))


def rewrite(user_reg, old, new, identity):
    """Replaces old with new (as long) in the file; identity: "kept" (in
    place, its time put back), "new time" (in place, a second later) or
    "new inode" (a new file renamed over it, with the old one's time)."""
    before = os.stat(user_reg)
    with open(user_reg, "rb") as file:
        data = file.read()
    assert len(old) == len(new) and old in data
    data = data.replace(old, new)
    if identity == "new inode":
        part = user_reg + ".new"
        with open(part, "wb") as file:
            file.write(data)
        os.utime(part, ns=(before.st_atime_ns, before.st_mtime_ns))
        os.rename(part, user_reg)
    else:
        with open(user_reg, "r+b") as file:
            file.write(data)
        later = before.st_mtime_ns + (10**9 if identity == "new time" else 0)
        os.utime(user_reg, ns=(before.st_atime_ns, later))
    after = os.stat(user_reg)
    assert after.st_size == before.st_size
    assert (after.st_mtime_ns == before.st_mtime_ns) == (identity != "new time")
    assert (after.st_ino == before.st_ino) == (identity != "new inode")


def gains_the_settings(prefix, identity="kept"):
    rewrite(os.path.join(prefix, "user.reg"), TRIAL, BELOW_MARQUELLS, identity)


def loses_the_settings(prefix):
    rewrite(os.path.join(prefix, "user.reg"), b"[Software\\\\Tessaline\\\\Marquell", b"[Software\\\\Tessaline\\\\Marquelx", "kept")


class Home:
    """A home with one prefix that holds the settings and trial prefixes
    (winetricks' prefixes, their registry files settled)."""

    def __init__(self, home, sketch, real_prefix, decoy_prefix, trials=2):
        self.home = str(home)
        place = os.path.join(self.home, ".local", "share", "wineprefixes")
        self.holder = sketch(os.path.join(place, "marquell"), source=real_prefix)
        self.trials = [sketch(os.path.join(place, "trial-%d" % index), source=decoy_prefix) for index in range(trials)]
        for prefix in [self.holder] + self.trials:
            settled(os.path.join(prefix, "user.reg"))

    @property
    def cache(self):
        return os.path.join(players.cache(self.home), "search")


def with_wine(folder):
    """A machine in folder whose Wine (a stand-in of this machine's stamp)
    plans plain Wine's prefixes."""
    machine = sealed.Machine(folder)
    machine.system_wine(wine_tools.inf_stamp())
    return machine


def found(release, home, machine, command_prefix=(), **extra):
    """The prefixes that a dry run on machine finds holding the settings:
    the one it plans for, or the ones it lists when there are several."""
    status, plan, output = players.dry_run_command(list(command_prefix) + [players.launcher(release), "--dry-run"],
                                                   home, machine, **extra)
    assert "Traceback" not in output and "could not be searched" not in output, output
    if status == 0:
        return [plan["prefix"]]
    assert status == 1 and "Several Wine prefixes hold Marquell's settings" in output, output
    return sorted(line.split()[0] for line in output.splitlines() if line.startswith("    /"))


def test_a_second_start_takes_what_the_first_learnt(release, tmp_path, sketch, real_prefix, decoy_prefix, machine, wine):
    home = Home(tmp_path / "home", sketch, real_prefix, decoy_prefix)
    assert found(release, home.home, machine) == [home.holder]
    gains_the_settings(home.trials[0])  # unseen: size, time and inode as they were
    assert found(release, home.home, machine) == [home.holder]
    os.remove(home.cache)
    assert found(release, home.home, machine) == sorted([home.holder, home.trials[0]])


@pytest.mark.parametrize("identity", ["new time", "new inode"])
def test_a_changed_file_is_read_again_and_kept_as_it_is_now(release, tmp_path, sketch, real_prefix, decoy_prefix,
                                                            machine, wine, identity):
    home = Home(tmp_path / "home", sketch, real_prefix, decoy_prefix)
    assert found(release, home.home, machine) == [home.holder]
    gains_the_settings(home.trials[0], identity)
    # Saved again with the same keys, as Wine saves a registry file.
    rewrite(os.path.join(home.trials[1], "user.reg"), TRIAL, TRIAL, identity)
    assert found(release, home.home, machine) == sorted([home.holder, home.trials[0]])
    # What the second start read of each is what the third takes: a change
    # that the cache cannot see goes unseen.
    gains_the_settings(home.trials[1])
    assert found(release, home.home, machine) == sorted([home.holder, home.trials[0]])


# How long before a start a file changed, and whether the cache keeps what
# the start read of it: not within the clock's tick of two seconds, in
# which a second change may leave the same time; a change ahead of this
# machine's clock (another machine's, on a shared drive) is recent too.
CHANGED = {"a moment ago": (0, False), "half a minute ahead": (30, False), "ten seconds ago": (-10, True)}
SETTLING_NS = 2 * 10**9


@pytest.mark.parametrize("when", sorted(CHANGED))
def test_a_file_changed_too_recently_to_tell_is_not_kept(release, tmp_path, sketch, real_prefix, decoy_prefix, machine,
                                                         wine, when):
    home = Home(tmp_path / "home", sketch, real_prefix, decoy_prefix)
    user_reg = os.path.join(home.trials[0], "user.reg")
    seconds, kept = CHANGED[when]
    for _ in range(5):
        changed = time.time_ns() + seconds * 10**9
        os.utime(user_reg, ns=(changed, changed))
        assert found(release, home.home, machine) == [home.holder]
        # "A moment ago" holds only for a start that looked within the
        # tick; one slowed down beyond it by a loaded machine looks again.
        if seconds != 0 or time.time_ns() - changed < SETTLING_NS:
            break
        os.remove(home.cache)
    else:
        pytest.fail("no start ended within %d s of the file's change" % (SETTLING_NS // 10**9))
    gains_the_settings(home.trials[0])  # its time as it was
    assert found(release, home.home, machine) == ([home.holder] if kept else sorted([home.holder, home.trials[0]]))


def test_the_prefix_it_uses_is_read_from_its_own_files(release, tmp_path, sketch, real_prefix, decoy_prefix, machine, wine):
    home = Home(tmp_path / "home", sketch, real_prefix, decoy_prefix)
    assert found(release, home.home, machine) == [home.holder]
    loses_the_settings(home.holder)  # unseen by the cache, which says it holds them
    status, plan, output = players.dry_run(release, home.home, machine)
    assert status == 0 and "prefix found as: the fallback: no prefix with Marquell's settings was found" in output
    assert plan["prefix"] == os.path.join(home.home, ".wine")


def another_release(release, folder):
    """A copy of the release that says another version."""
    shutil.copytree(release, folder)
    module = os.path.join(folder, "marquell_config", "release.py")
    with open(module, encoding="utf-8") as file:
        text = file.read()
    assert 'VERSION = "' in text
    with open(module, "w", encoding="utf-8") as file:
        file.write(text.replace('VERSION = "', 'VERSION = "0.9.', 1))
    return folder


def cut_short(path):
    """The cache as a write that stopped before its last line leaves it."""
    with open(path, "rb") as file:
        data = file.read()
    with open(path, "wb") as file:
        file.write(data[: data.rindex(b"\n", 0, len(data) - 1) + 1])


def with_garbage(path):
    with open(path, "ab") as file:
        file.write(b"\x00\xff not a line of it \x80\n")


def emptied(path):
    open(path, "wb").close()


def of_another_user_by_its_word(path):
    """The cache as it would be with another user's id in it."""
    with open(path, "rb") as file:
        lines = file.read().split(b"\n")
    (at,) = [index for index, line in enumerate(lines) if line == b"uid %d" % os.getuid()]
    lines[at] = b"uid %d" % (os.getuid() + 4242)
    with open(path, "wb") as file:
        file.write(b"\n".join(lines))


@pytest.mark.parametrize("spoil", [cut_short, with_garbage, emptied, of_another_user_by_its_word, "another release",
                                   "another user's file, in this user's name"])
def test_a_cache_it_did_not_write_whole_for_this_user_is_ignored_and_written_anew(
        release, tmp_path, sketch, real_prefix, decoy_prefix, nobodys_place, spoil):
    folder, copy = nobodys_place
    home = Home(os.path.join(folder, "home"), sketch, real_prefix, decoy_prefix)
    machine = with_wine(os.path.join(folder, "machine"))
    if spoil == "another user's file, in this user's name":
        if os.getuid() != 0:
            pytest.skip("needs root, to leave a file of another user's in the home")
        # Written for nobody by nobody's start, then given to root: all but
        # its owner says it is nobody's.
        players.owned_by_the_user(home.home)
        starts, release = players.as_another_user(), copy
        assert found(release, home.home, machine, starts) == [home.holder]
        os.chown(home.cache, 0, 0)
    else:
        first = another_release(release, str(tmp_path / "0.9")) if spoil == "another release" else release
        assert found(first, home.home, machine) == [home.holder]
        if callable(spoil):
            spoil(home.cache)
        starts = ()
    gains_the_settings(home.trials[0])  # unseen, but the cache is not taken
    assert found(release, home.home, machine, starts) == sorted([home.holder, home.trials[0]])
    # What it wrote anew serves the next start.
    gains_the_settings(home.trials[1])
    assert found(release, home.home, machine, starts) == sorted([home.holder, home.trials[0]])


@pytest.mark.parametrize("unwritable", ["the launcher's cache folder", "the cache folder, with no folder of its own"])
def test_without_a_cache_folder_it_can_write_it_searches_every_time(nobodys_place, sketch, real_prefix, decoy_prefix,
                                                                    unwritable):
    folder, release = nobodys_place
    home = Home(os.path.join(folder, "home"), sketch, real_prefix, decoy_prefix)
    machine = with_wine(os.path.join(folder, "machine"))
    cache = os.path.dirname(home.cache)
    os.makedirs(cache if unwritable.startswith("the launcher's") else os.path.dirname(cache))
    players.owned_by_the_user(home.home)
    os.chmod(cache if os.path.isdir(cache) else os.path.dirname(cache), 0o555)
    starts = players.as_another_user()
    assert found(release, home.home, machine, starts) == [home.holder]
    assert not os.path.exists(home.cache)
    gains_the_settings(home.trials[0])
    assert found(release, home.home, machine, starts) == sorted([home.holder, home.trials[0]])


def test_two_starts_at_once_leave_a_whole_cache(release, tmp_path, sketch, real_prefix, decoy_prefix, machine, wine):
    home = Home(tmp_path / "home", sketch, real_prefix, decoy_prefix, trials=30)
    command = [players.launcher(release), "--dry-run"]
    for _ in range(3):
        if os.path.exists(home.cache):
            os.remove(home.cache)
        starts = [subprocess.Popen(command, env=players.environment(home.home, machine), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT) for _ in range(8)]
        for start in starts:
            output = start.communicate(timeout=120)[0].decode("utf-8", "replace")
            assert start.returncode == 0 and "prefix: %s" % home.holder in output.splitlines(), output
    assert [name for name in os.listdir(os.path.dirname(home.cache)) if name.startswith(".")] == []
    # Whole: it knows every prefix, and the next start takes it.
    gains_the_settings(home.trials[-1])
    assert found(release, home.home, machine) == [home.holder]
