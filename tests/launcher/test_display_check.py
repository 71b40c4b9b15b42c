"""Whether there is a display, from the release as a player (or a script)
starts it: a dry run needs none, and a display whose host never answers
is given up on within the check's seconds, nothing started. The displays
are the case's own (displays.py), whatever else this machine serves."""

import pytest

import players
import stand_ins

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
