"""Whether there is a display to show the dialog on, from the unpacked
release: without one (or one that does not answer) it refuses, changing
nothing; DISPLAY is reached as X reaches it, in each form that players'
sessions set it (ssh -X's on TCP alone too)."""

import os
import shutil
import socket
import subprocess

import pytest

import players
import stand_ins


def unanswered_display():
    """The number of a display at which no X server answers here, on its
    local sockets or on TCP (another run may have a server at any)."""
    for number in range(4711, 4811):
        path = "/tmp/.X11-unix/X%d" % number
        addresses = [(socket.AF_UNIX, path), (socket.AF_UNIX, "\0" + path),
                     (socket.AF_INET, ("127.0.0.1", 6000 + number))]
        if not any(answers(family, address) for family, address in addresses):
            return number
    pytest.skip("an X server answers at every display from :4711 to :4810")


def answers(family, address):
    with socket.socket(family, socket.SOCK_STREAM) as connection:
        connection.settimeout(2)
        return connection.connect_ex(address) == 0


@pytest.mark.parametrize("display, says", [(None, "There is no display"), (":{none}", "does not answer")])
def test_without_a_display_it_refuses_and_says_so(release, tmp_path, sketch, machine, wine, display, says):
    display = display and display.format(none=unanswered_display())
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
                                                tcp_display, display, answers):
    local = os.environ.get("DISPLAY", "")
    if not (local.startswith(":") and local[1:].split(".")[0].isdigit()):
        pytest.skip("needs a local display (DISPLAY=:N)")
    display = display.format(local=local[1:].split(".")[0], tcp=tcp_display, none=unanswered_display())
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
