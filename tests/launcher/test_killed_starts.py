"""Starts of the launcher from the release ended by a signal at a moment of
the case's choosing, never by timing luck:

- while it copies the release's font into a prefix that lacks a fitting
  one: strace (a real tracer of the start's system calls) sends the
  signal as the start reads the font's second mebibyte, or as it reads
  the font's end (a part file whole, not yet renamed);
- while Wine's regedit, which the preparation runs in the start's scratch
  folder, hangs (a stand-in that never ends, and says it has begun).

A start that a signal it can catch ends (SIGTERM, SIGHUP, SIGINT) clears
what it made; what a killed one (SIGKILL) leaves, the next start clears,
and only that: another user's folder, a running start's and a link stay.
"""

import os
import signal
import subprocess
import time

import pytest

import players
import sealed
import stand_ins
import wine_tools

MEBIBYTE = 2**20


def traced(command, font, signal_name, read):
    """The command under strace, which sends the start signal_name as it
    makes its read-th read of the file font (each of a mebibyte)."""
    try:
        strace = sealed.this_machines("strace")
    except RuntimeError as error:
        pytest.skip(str(error))
    if subprocess.run([strace, "-f", "-qq", "-o", "/dev/null", "true"], stderr=subprocess.DEVNULL).returncode != 0:
        pytest.skip("strace cannot trace a start here (ptrace is not allowed)")
    return [strace, "-f", "-qq", "-o", "/dev/null", "-P", font, "-e", "trace=read",
            "-e", "inject=read:signal=%s:when=%d" % (signal_name, read)] + list(command)


def fonts_folder(prefix):
    return os.path.join(prefix, "drive_c", "windows", "Fonts")


def whole(path, release):
    with open(path, "rb") as copy, open(os.path.join(release, "fonts", "ume-pgo4.ttf"), "rb") as original:
        return copy.read() == original.read()


# When the start is ended, and what it leaves in the prefix's fonts folder
# (sizes of part files; none where it clears its own).
KILLS = [
    ("KILL", 2, [MEBIBYTE]),  # its first mebibyte written
    ("KILL", 6, [os.path.getsize("/usr/share/fonts/truetype/horai-umefont/ume-pgo4.ttf")]),  # whole, not renamed
    ("TERM", 2, []),
    ("HUP", 2, []),
    ("INT", 2, []),
]


@pytest.mark.parametrize("signal_name, read, left", KILLS, ids=["%s at read %d" % kill[:2] for kill in KILLS])
def test_a_start_ended_while_it_copies_the_font_leaves_no_font_cut_short(release, tmp_path, prefix_copy, machine,
                                                                         wine, signal_name, read, left):
    prefix = prefix_copy("noto-prepared64")  # prepared, on a machine without a fitting font
    font = os.path.join(release, "fonts", "ume-pgo4.ttf")
    home = tmp_path / "home"
    command = traced([players.launcher(release)], font, "SIG" + signal_name, read)
    status, output = players.start(command, home, machine, WINEPREFIX=prefix)
    assert status == -getattr(signal, "SIG" + signal_name), output
    assert "Traceback" not in output and stand_ins.wine_calls(wine) == [], output
    names = os.listdir(fonts_folder(prefix))
    assert sorted(os.path.getsize(os.path.join(fonts_folder(prefix), name)) for name in names) == left, names
    assert all(name.startswith(".ume-pgo4.ttf.") and name.endswith(".part") for name in names), names

    # The next start takes no part file for a font: it removes the one left,
    # and copies the font whole.
    status, output = players.start([players.launcher(release)], home, machine, WINEPREFIX=prefix)
    assert status == 0 and "It copied the font Ume P Gothic" in output, output
    assert os.listdir(fonts_folder(prefix)) == ["ume-pgo4.ttf"]
    assert whole(os.path.join(fonts_folder(prefix), "ume-pgo4.ttf"), release)


def test_a_start_that_copies_the_font_meanwhile_keeps_its_part_file(release, tmp_path, prefix_copy, machine, wine):
    """Two starts at once in a prefix without a fitting font: the first is
    stopped (SIGSTOP, from strace) as it reads the font's second mebibyte,
    its part file written that far; the second takes that part file for no
    font and leaves it to its writer, copies the font itself, and the
    first then goes on and ends well."""
    prefix = prefix_copy("noto-prepared64")
    font = os.path.join(release, "fonts", "ume-pgo4.ttf")
    home = tmp_path / "home"
    first = subprocess.Popen(machine.command(traced([players.launcher(release)], font, "SIGSTOP", 2)),
                             env=machine.environment(home, WINEPREFIX=prefix), stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        part, writer = stopped_writer(fonts_folder(prefix), first)
        status, output = players.start([players.launcher(release)], home, machine, WINEPREFIX=prefix)
        assert status == 0 and "It copied the font Ume P Gothic" in output, output
        assert os.path.getsize(part) == MEBIBYTE  # its writer's still
        assert whole(os.path.join(fonts_folder(prefix), "ume-pgo4.ttf"), release)
        os.kill(writer, signal.SIGCONT)
        assert first.wait(players.QUICK) == 0
    finally:
        players.end_group(first)
    assert os.listdir(fonts_folder(prefix)) == ["ume-pgo4.ttf"]
    assert whole(os.path.join(fonts_folder(prefix), "ume-pgo4.ttf"), release)


def stopped_writer(folder, process):
    """The part file of the font in folder, a mebibyte long, and its
    writer (its name holds the id), once that writer is stopped."""
    deadline = time.monotonic() + players.QUICK
    while time.monotonic() < deadline and process.poll() is None:
        for name in os.listdir(folder) if os.path.isdir(folder) else []:
            path = os.path.join(folder, name)
            writer = name.split(".")[3] if name.startswith(".ume-pgo4.ttf.") else None
            if writer and os.path.getsize(path) == MEBIBYTE and state(writer) in (b"t", b"T"):
                return path, int(writer)
        time.sleep(0.05)
    pytest.fail("the first start did not stop while it copied the font")


@pytest.mark.parametrize("damage", ["cut short", "one byte changed"])
def test_a_copy_of_the_font_that_is_not_whole_does_not_count(release, tmp_path, prefix_copy, machine, wine, damage):
    """A copy that the disk lost part of (a crash before it was written
    out), under the font's own name: replaced, whole."""
    prefix = prefix_copy("noto-prepared64")
    with open(os.path.join(release, "fonts", "ume-pgo4.ttf"), "rb") as file:
        font = file.read()
    damaged = font[: 2 * MEBIBYTE] if damage == "cut short" else font[:-100] + bytes([font[-100] ^ 1]) + font[-99:]
    os.makedirs(fonts_folder(prefix), exist_ok=True)
    with open(os.path.join(fonts_folder(prefix), "ume-pgo4.ttf"), "wb") as file:
        file.write(damaged)
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix)
    assert status == 0 and "It copied the font Ume P Gothic" in output, output
    assert os.listdir(fonts_folder(prefix)) == ["ume-pgo4.ttf"]
    assert whole(os.path.join(fonts_folder(prefix), "ume-pgo4.ttf"), release)


class HungStart:
    """A start whose preparation waits for Wine's regedit, which hangs (it
    writes its process id beside its record as it begins): the start's
    scratch folder is there for as long as the start waits."""

    def __init__(self, release, home, machine, prefix, scratch):
        self.record = machine.system_wine(wine_tools.inf_stamp(), regedit="hangs")
        self.process = subprocess.Popen(machine.command([players.launcher(release)]),
                                        env=machine.environment(home, WINEPREFIX=prefix, TMPDIR=scratch),
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL, start_new_session=True,
                                        preexec_fn=players.signals_as_a_session_gives_them)
        deadline = time.monotonic() + players.QUICK
        while not os.path.exists(self.record + ".hung"):
            if time.monotonic() > deadline or self.process.poll() is not None:
                players.end_group(self.process)
                pytest.fail("the start did not reach Wine's regedit")
            time.sleep(0.05)

    def regedit(self):
        with open(self.record + ".hung") as file:
            return file.read().split()[0]

    def end(self, number):
        """Sends the start the signal; its exit status."""
        os.kill(self.process.pid, number)
        try:
            return self.process.wait(players.QUICK)
        finally:
            players.end_group(self.process)


def state(pid):
    """The process's state letter (R, S, T, t, Z ...), or None where it is
    gone."""
    try:
        with open("/proc/%s/stat" % pid, "rb") as file:
            stat = file.read()
    except OSError:
        return None
    return stat[stat.rindex(b")") + 2 :].split()[0]


def running(pid):
    """Whether the process runs (not ended, nor ended and not yet waited
    for by whoever took it over)."""
    return state(pid) not in (None, b"Z")


def scratch_folders(folder):
    return sorted(name for name in os.listdir(folder) if name.startswith("marquell-config."))


@pytest.mark.parametrize("number", [signal.SIGTERM, signal.SIGHUP, signal.SIGINT, signal.SIGKILL],
                         ids=["SIGTERM", "SIGHUP", "SIGINT", "SIGKILL"])
def test_a_start_ended_by_a_signal_leaves_no_scratch_folder_for_long(release, tmp_path, sketch, machine, number):
    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"))  # not prepared: its preparation runs regedit
    scratch = str(tmp_path / "tmp")
    os.makedirs(scratch)
    start = HungStart(release, home, machine, prefix, scratch)
    assert len(scratch_folders(scratch)) == 1
    regedit = start.regedit()
    assert start.end(number) == -number
    if number != signal.SIGKILL:
        assert not running(regedit)  # the tool it waited for was ended too
        assert scratch_folders(scratch) == []
        return
    (left,) = scratch_folders(scratch)
    # The next start clears it (with a Wine whose regedit ends at once).
    next_one = sealed.Machine(str(tmp_path / "next"))
    record = next_one.system_wine(wine_tools.inf_stamp())
    status, output = players.start([players.launcher(release)], home, next_one, WINEPREFIX=prefix, TMPDIR=scratch)
    assert status == 0 and stand_ins.wine_calls(record)[-1]["arguments"][-1].endswith(".exe"), output
    assert scratch_folders(scratch) == []


HOUR = 3600


def _dead_starts(folder, age):
    """A folder that a killed start of this release left: unlocked."""
    os.makedirs(folder)
    open(os.path.join(folder, "fonts.reg"), "w").close()
    os.utime(folder, (time.time() - age, time.time() - age))


def _another_users(folder, age):
    _dead_starts(folder, age)
    players.owned_by_the_user(folder)


def _a_link(folder, age):
    target = os.path.join(os.path.dirname(os.path.dirname(folder)), "players-own")
    os.makedirs(target)
    open(os.path.join(target, "fonts.reg"), "w").close()
    os.symlink(target, folder)


# What a start finds in the temporary folder: a folder (its name, how it
# is laid out, how long ago it last changed), and whether the start
# clears it. An older release locked no folder, and named its folders
# marquell-config.XXXXXXXX: one of them may be a running start's until it
# is older than any start lasts.
LEFT = [
    ("marquell-config.locked.abcd1234", _dead_starts, 0, True),
    ("marquell-config.abcd1234", _dead_starts, 2 * HOUR, True),
    ("marquell-config.abcd1234", _dead_starts, 60, False),
    ("marquell-config.locked.abcd1234", _another_users, 2 * HOUR, False),
    ("marquell-config.locked.abcd1234", _a_link, 2 * HOUR, False),
]


@pytest.mark.parametrize("name, lay_out, age, cleared", LEFT, ids=[
    "a killed start's", "an older release's, two hours old", "an older release's, a minute old", "another user's",
    "a link to the player's folder"])
def test_only_the_players_own_dead_starts_folders_are_cleared(release, tmp_path, sketch, prepared_prefix, machine,
                                                               wine, name, lay_out, age, cleared):
    if lay_out is _another_users and os.getuid() != 0:
        pytest.skip("another user's folder is made as root")
    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"), source=prepared_prefix)
    scratch = str(tmp_path / "tmp")
    os.makedirs(scratch)
    left = os.path.join(scratch, name)
    lay_out(left, age)
    status, output = players.start([players.launcher(release)], home, machine, WINEPREFIX=prefix, TMPDIR=scratch)
    assert status == 0, output
    assert scratch_folders(scratch) == ([] if cleared else [name])
    if not cleared:
        assert os.listdir(left) == ["fonts.reg"]


def test_a_running_starts_folder_is_left_to_it(release, tmp_path, sketch, prepared_prefix, machine):
    home = tmp_path / "home"
    scratch = str(tmp_path / "tmp")
    os.makedirs(scratch)
    hung = HungStart(release, home, machine, sketch(str(tmp_path / "hung" / ".wine")), scratch)
    try:
        (running,) = scratch_folders(scratch)
        other = sealed.Machine(str(tmp_path / "other"))
        other.system_wine(wine_tools.inf_stamp())
        prefix = sketch(str(home / ".wine"), source=prepared_prefix)
        status, output = players.start([players.launcher(release)], home, other, WINEPREFIX=prefix, TMPDIR=scratch)
        assert status == 0, output
        assert scratch_folders(scratch) == [running]
    finally:
        assert hung.end(signal.SIGTERM) == -signal.SIGTERM
    assert scratch_folders(scratch) == []
