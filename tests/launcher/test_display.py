"""Whether there is a display to show the dialog on, from the unpacked
release: without one (or one that does not answer, or whose host never
answers, given up on within the check's seconds) it refuses, changing
nothing, while a dry run needs none; DISPLAY is reached as X reaches it, in
each form that players' sessions set it (ssh -X's on TCP alone too). The
displays that nothing serves are the case's own (displays.py), whatever
else this machine serves."""

import os
import shutil
import subprocess

import pytest

import players
import stand_ins


@pytest.mark.parametrize("display, says", [(None, "There is no display"), (":{none}", "does not answer")])
def test_without_a_display_it_refuses_and_says_so(release, tmp_path, sketch, machine, wine, unserved_display, display,
                                                  says):
    display = display and display.format(none=unserved_display)
    prefix = sketch(str(tmp_path / "prefix"))
    before = players.fingerprint(prefix)
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix,
                                   DISPLAY=display)
    assert status == 1 and says in output and "Nothing was changed." in output
    assert players.fingerprint(prefix) == before and stand_ins.wine_calls(wine) == []


@pytest.fixture(scope="module")
def tcp_display():
    """A virtual display that listens on TCP alone, as one that ssh -X
    forwards does (localhost:10.0: sshd's port 6010, and no local socket of
    display 10): its number."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        pytest.skip("needs Xvfb")
    read, write = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write), "-listen", "tcp", "-nolisten", "unix",
                               "-nolisten", "local", "-screen", "0", "640x480x24"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as numbers:
        number = numbers.readline().strip()
    if not number.isdigit():
        server.kill()
        server.wait()
        pytest.fail("Xvfb did not start a display on TCP")
    yield int(number)
    server.terminate()
    server.wait(30)


# DISPLAY as players' sessions set it, and whether an X server answers
# there ({local}: the run's display, {tcp}: one on TCP, {none}: no server).
DISPLAYS = [
    (":{local}", True),
    (":{local}.0", True),
    ("unix:{local}", True),
    ("localhost:{tcp}.0", True),
    ("127.0.0.1:{tcp}", True),
    (":{none}", False),
    ("localhost:{none}.0", False),
]


@pytest.mark.parametrize("display, answers", DISPLAYS)
def test_a_display_is_reached_as_x_reaches_it(release, tmp_path, sketch, prepared_prefix, machine, wine,
                                                tcp_display, unserved_display, display, answers):
    local = os.environ.get("DISPLAY", "")
    if not (local.startswith(":") and local[1:].split(".")[0].isdigit()):
        pytest.skip("needs a local display (DISPLAY=:N)")
    display = display.format(local=local[1:].split(".")[0], tcp=tcp_display, none=unserved_display)
    prefix = sketch(str(tmp_path / "prefix"), source=prepared_prefix)
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix,
                                   DISPLAY=display)
    if answers:
        assert status == 0, output
        (call,) = stand_ins.wine_calls(wine)
        assert call["DISPLAY"] == display
    else:
        assert status == 1 and "The display %s (DISPLAY) does not answer" % display in output, output
        assert stand_ins.wine_calls(wine) == []


# DISPLAY ({unserved}: a display that nothing serves) for a dry run, which
# scripts run on machines without one (over ssh, from cron).
NO_DISPLAY = {"unset": None, "one that nothing serves": ":{unserved}"}


@pytest.mark.parametrize("display", sorted(NO_DISPLAY))
def test_a_dry_run_needs_no_display(release, tmp_path, sketch, machine, wine, unserved_display, display):
    prefix = sketch(str(tmp_path / "home" / ".wine"))
    value = NO_DISPLAY[display] and NO_DISPLAY[display].format(unserved=unserved_display)
    status, plan, output = players.dry_run(release, tmp_path / "home", machine, DISPLAY=value)
    assert status == 0 and plan["prefix"] == prefix, output
    assert plan["program"].endswith("MarquellConfig-x64.exe") and stand_ins.wine_calls(wine) == []


def test_a_display_whose_host_never_answers_is_given_up_on(release, tmp_path, sketch, machine, wine, silent_display):
    """Its host takes no connection (as a hung X server's, or one behind a
    firewall that drops what reaches it): the check waits its two seconds,
    not the minutes of the system's own time-out, which the case's limit
    would not wait out."""
    prefix = sketch(str(tmp_path / "prefix"))
    display = "127.0.0.1:%d" % silent_display
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix,
                                   DISPLAY=display)
    assert status == 1 and "The display %s (DISPLAY) does not answer" % display in output, output
    assert stand_ins.wine_calls(wine) == []
