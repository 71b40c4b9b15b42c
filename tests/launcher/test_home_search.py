"""The search of the home, where no game launcher's rule leads to the
settings, from the release as a player starts it: the prefixes it finds
(deep, under Japanese names, on a drive the desktop mounted, behind a link
to another drive) and those it must not (decoys: a prefix without the key,
copies inside drive_c folders, caches, version control's stores, deeper
than its bound), each folder once (a link that loops, a second path), what
it could not enter said, what it found remembered for the next start, the
fallback reached only after it, and its window on the desktop.

The prefixes are the registry files of this machine's Wine with a drive_c
folder, as Wine makes a prefix (Wine's own dlls/ntdll/unix/server.c makes
drive_c with the registry). Homes are laid out as players keep things: the
folders names are the desktop's own (xdg-user-dirs' Japanese ドキュメント)
and a drive's as udisks2 mounts it (/run/media/$USER/LABEL)."""

import os
import shutil
import stat

import pytest

import players
import sealed
import stand_ins
import wine_tools

NOT_FOUND = "Searching your home and drives"
SEARCHED = "your home and drives are searched for one"


@pytest.fixture
def prefix_at(sketch):
    """prefix_at(folder, source=the real prefix): a prefix there, its
    registry files and drive C: (with a user's folder, as Wine makes it)."""

    def make(folder, source=None):
        sketch(str(folder), source=source)
        os.makedirs(os.path.join(str(folder), "drive_c", "users", "steamuser", "Documents"), exist_ok=True)
        return str(folder)

    return make


def plan_of(release, home, machine, **extra):
    status, _, output = players.dry_run(release, home, machine, **extra)
    return status, players.plan(output), output


# Where a prefix with the settings is in the home, and whether the search
# finds it.
LAYOUTS = {
    "deep under Japanese names": ("ドキュメント/ゲーム/同人ゲーム/マーク・エル 完全版/wine/prefix", True),
    "at the depth bound, eight folders below the home": ("a/b/c/d/e/f/g/prefix", True),
    "below the depth bound": ("a/b/c/d/e/f/g/h/prefix", False),
    "a copy inside a backup's drive_c": ("Backup/old prefix/drive_c/users/me/prefix", False),
    "in the cache folder": (".cache/some tool/prefix", False),
    "in a version control store": ("src/project/.git/prefix", False),
    "in a build tree's node_modules": ("src/app/node_modules/wine/prefix", False),
    "in Steam's games' files": (".local/share/Steam/steamapps/common/Some Game/prefix", False),
    "in the trash": (".local/share/Trash/files/prefix", False),
}


@pytest.mark.parametrize("layout", sorted(LAYOUTS))
def test_the_search_of_the_home_finds_a_prefix_where_no_rule_leads(release, tmp_path, prefix_at, decoy_prefix,
                                                                   machine, wine, layout):
    home = tmp_path / "home"
    relative, found = LAYOUTS[layout]
    prefix = prefix_at(home / relative)
    # A decoy nearer the home: a prefix without the key, holding a copy of
    # the settings' prefix in its own drive C:.
    prefix_at(home / "Games" / "Other game", source=decoy_prefix)
    prefix_at(home / "Games" / "Other game" / "drive_c" / "copy")
    status, plan, output = plan_of(release, home, machine)
    assert status == 0 and SEARCHED in output, output
    if found:
        assert plan["prefix"] == prefix
        assert plan["prefix found as"] == "found by searching the home: the one prefix there that holds Marquell's " \
                                          "settings"
        assert plan["game"] == "none (found by searching the home)"
        assert "found by searching your home" in output
    else:
        assert plan["prefix"] == str(home / ".wine") and plan["prefix found as"].startswith("the fallback")
        assert NOT_FOUND in output and "found none either" in output


def test_a_prefix_on_a_drive_the_desktop_mounted_is_found(release, tmp_path, prefix_at, machine, wine):
    """/run/media/$USER/LABEL, as udisks2 mounts a player's drive, shown to
    the start alone in a mount namespace of its own."""
    drive = tmp_path / "drive"
    prefix_at(drive / "ゲーム用SSD" / "Games" / "Marquell" / "pfx")
    machine.system_folder("/run/media/%s" % sealed.PLAYER, str(drive))
    home = tmp_path / "home"
    home.mkdir()
    status, plan, output = plan_of(release, home, machine)
    expected = "/run/media/%s/ゲーム用SSD/Games/Marquell/pfx" % sealed.PLAYER
    assert status == 0 and plan["prefix"] == expected, output
    assert "/run/media/%s" % sealed.PLAYER in output


def test_links_are_followed_once_each_and_never_round_a_loop(release, tmp_path, prefix_at, machine, wine):
    """~/Games a link to another drive, a link there back up (a loop), a
    second link to the same folder, and a link to / (which leads to the
    whole system): one prefix, by its real path."""
    home = tmp_path / "home"
    other_drive = tmp_path / "other drive" / "Games"
    prefix = prefix_at(other_drive / "Marquell" / "prefix")
    home.mkdir()
    os.symlink(str(other_drive), str(home / "Games"))
    os.symlink("..", str(other_drive / "Marquell" / "loop"))
    os.symlink(str(other_drive / "Marquell"), str(home / "Marquell on the desktop"))
    os.symlink("/", str(home / "everything"))
    status, plan, output = plan_of(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix, output


def test_two_prefixes_found_go_to_the_choice_named_as_found(release, tmp_path, prefix_at, machine):
    home = tmp_path / "home"
    first = prefix_at(home / "Spiele" / "first")
    second = prefix_at(home / "ドキュメント" / "second")
    status, output = players.start([players.launcher(release), "--dry-run"], home, machine)
    assert status == 1 and "Several Wine prefixes hold Marquell's settings" in output, output
    assert "    %s (found by searching the home)" % first in output
    assert "    %s (found by searching the home)" % second in output


def test_what_it_found_is_remembered_and_looked_at_first(release, tmp_path, prefix_at, plain_prefix, machine, wine):
    """The second start (a dry run too) walks nothing while the prefix it
    remembers holds the settings; where it no longer does, the home is
    searched again."""
    home = tmp_path / "home"
    prefix = prefix_at(home / "Games" / "Marquell" / "prefix")
    status, plan, output = plan_of(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix and SEARCHED in output, output
    # A second prefix with the settings, which a search would find: a start
    # that walked would offer both.
    prefix_at(home / "Games" / "Marquell copy" / "prefix")
    status, plan, output = plan_of(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix and SEARCHED not in output, output
    assert plan["prefix found as"].startswith("found by searching the home at an earlier start")
    shutil.copy2(os.path.join(plain_prefix, "user.reg"), os.path.join(prefix, "user.reg"))
    status, plan, output = plan_of(release, home, machine)
    assert status == 0 and SEARCHED in output, output
    assert plan["prefix"] == str(home / "Games" / "Marquell copy" / "prefix")


def test_the_fallback_comes_only_after_the_search_of_the_home_and_says_so(release, tmp_path, machine, wine):
    home = tmp_path / "home"
    home.mkdir()
    status, output = players.start([players.launcher(release)], home, machine)
    lines = output.splitlines()
    searched = next(index for index, line in enumerate(lines) if SEARCHED in line)
    refused = next(index for index, line in enumerate(lines) if "does not exist" in line)
    assert status == 1 and searched < refused, output
    assert "found none either" in output and "To edit another prefix, name it in WINEPREFIX." in output


@pytest.mark.parametrize("owner", ["the player's own", "another user's"])
def test_a_folder_it_may_not_enter_is_said_where_a_prefix_could_be_behind_it(nobodys_place, owner):
    """As a user other than root (who enters every folder): the player's
    own folder shut to them is a problem, as the rules' problems are (the
    prefix may be behind it); another user's that they may not enter, such
    as a drive's lost+found or another home, is passed over."""
    folder, release = nobodys_place
    home = os.path.join(folder, "home")
    shut = os.path.join(home, "Private")
    os.makedirs(os.path.join(shut, "inside"))
    machine = sealed.Machine(os.path.join(folder, "machine"))
    machine.system_wine(wine_tools.inf_stamp())
    players.owned_by_the_user(home)
    if owner == "another user's" and os.getuid() == 0:
        os.chown(shut, 0, 0)
    elif owner == "another user's":
        pytest.skip("needs root, to leave a folder of another user's in the home")
    os.chmod(shut, 0o700 if owner == "another user's" else 0o000)
    status, output = players.start(players.as_another_user() + [players.launcher(release), "--dry-run"], home,
                                   machine)
    if owner == "the player's own":
        assert status == 1 and "The folder %s could not be searched (Permission denied)." % shut in output, output
        assert "not everything could be searched" in output
    else:
        assert "could not be searched" not in output and "found none either" in output, output


def test_a_prefix_found_so_that_no_build_here_set_up_is_left_alone(release, tmp_path, prefix_at, machine, wine):
    home = tmp_path / "home"
    prefix = prefix_at(home / "Games" / "Marquell" / "prefix")
    with open(os.path.join(prefix, ".update-timestamp"), "w") as file:
        file.write("1234567890")
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 1 and "found by searching your home, was set up by a Wine build that is not here" in output
    assert "WINEPREFIX=" in output and stand_ins.wine_calls(wine) == []


def patched(release, **constants):
    """The launcher of release started as its entry point starts it, with
    some of its constants ("module.NAME": value) other than its own: a case
    cannot make a home that takes half a second, or twenty, to walk for
    every case."""
    lines = ["import sys; sys.path.insert(0, %r)" % release]
    for name, value in constants.items():
        module, constant = name.rsplit(".", 1)
        lines += ["import marquell_config.%s" % module, "marquell_config.%s.%s = %r" % (module, constant, value)]
    lines += ["from marquell_config.cli import main", "sys.exit(main())"]
    return ["python3", "-E", "-S", "-c", "\n".join(lines)]


def with_moment(release, seconds, poll=None):
    """The launcher with its progress window's moment (and kdialog's poll)
    of seconds instead of its own."""
    constants = {"player.progress.MOMENT": seconds}
    if poll is not None:
        constants["player.progress.POLL"] = poll
    return patched(release, **constants)


def test_a_search_that_runs_out_of_time_says_so(release, tmp_path, prefix_at, machine, wine):
    """Out of time before it reached the prefix (its limit none at all,
    for the case): the fallback says that the search stopped, and how to
    name the prefix."""
    home = tmp_path / "home"
    wide_home(home, 200)
    prefix_at(home / "Documents" / "d00" / "f0" / "prefix")
    status, output = players.start(patched(release, **{"search.home_walk.TIME_LIMIT": 0.0}) + ["--dry-run"], home, machine)
    plan = players.plan(output)
    assert status == 0 and plan["prefix"] == str(home / ".wine"), output
    assert "The search of your home stopped after 0 seconds, before it had looked everywhere" in output


def wide_home(home, folders):
    """A home of many folders (a player's documents, photos, projects)."""
    for index in range(folders):
        os.makedirs(os.path.join(str(home), "Documents", "d%02d" % (index % 50), "f%d" % index))


# How the player answers the window: zenity's --progress reads its input
# to its end (the launcher's end of the work) and closes (--auto-close), or
# is cancelled at once (status 1); the fallback's question gets a no.
ZENITY = ('case "$*" in *--progress*) [ "$MARQUELL_ANSWER" = cancel ] && exit 1; '
          'while read -r line; do :; done; exit 0;; *--question*) exit 1;; esac')


@pytest.mark.parametrize("answer", ["none", "cancel"])
def test_from_the_desktop_a_long_search_shows_zenitys_window_and_cancel_ends_it(release, tmp_path, machine, wine,
                                                                                answer):
    home = tmp_path / "home"
    # Large enough that the walk outlasts the stand-in's start by far.
    wide_home(home, 20000 if answer == "cancel" else 200)
    record = machine.stand_in("zenity", first=ZENITY)
    status, output = players.start(with_moment(release, 0), home, machine, MARQUELL_MESSAGES=None,
                                   MARQUELL_ANSWER=answer)
    calls = stand_ins.calls(record)
    progress = [call for call in calls if "--progress" in call]
    assert len(progress) == 1, calls
    assert all(option in progress[0] for option in ("--pulsate", "--auto-close", "--title"))
    text = progress[0][progress[0].index("--text") + 1]
    assert text == "Searching your home and drives for a Wine prefix with Marquell's settings…"
    (question,) = [call for call in calls if "--question" in call]
    asked = question[question.index("--text") + 1]
    assert ("You stopped the search of your home" in asked) is (answer == "cancel"), asked
    assert status == 0 and "not opened" in output, output


def test_a_search_done_in_a_moment_shows_no_window(release, tmp_path, machine):
    home = tmp_path / "home"
    home.mkdir()
    record = machine.stand_in("zenity", first=ZENITY)
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert [call for call in stand_ins.calls(record) if "--progress" in call] == [], output


# kdialog's --progressbar prints its helper's D-Bus reference; dbus-send
# answers wasCancelled as the helper would (the player's Cancel), records
# the calls; the fallback's question gets a no.
KDIALOG = ('case "$*" in *--progressbar*) echo "org.kde.kdialog-4242 /ProgressDialog"; exit 0;; '
           '*--yesno*) exit 1;; esac')
DBUS_SEND = ('case "$*" in *wasCancelled*) printf \'method return time=1 sender=:1.9 -> destination=:1.8 serial=4 '
             'reply_serial=2\\n   boolean %s\\n\' "$MARQUELL_ANSWER"; exit 0;; esac')


@pytest.mark.parametrize("cancelled", ["false", "true"])
def test_on_kde_the_window_is_kdialogs_and_asked_over_d_bus(release, tmp_path, cancelled):
    machine = sealed.Machine(str(tmp_path / "machine"), desktop="KDE")
    machine.system_wine(wine_tools.inf_stamp())
    home = tmp_path / "home"
    wide_home(home, 200)
    kdialog = machine.stand_in("kdialog", first=KDIALOG)
    dbus = machine.stand_in("dbus-send", first=DBUS_SEND)
    status, output = players.start(with_moment(release, 0, poll=0), home, machine, MARQUELL_MESSAGES=None,
                                   MARQUELL_ANSWER=cancelled)
    (bar,) = [call for call in stand_ins.calls(kdialog) if "--progressbar" in call]
    assert bar[bar.index("--progressbar") + 1:] == [
        "Searching your home and drives for a Wine prefix with Marquell's settings…", "0"]
    asked = [call[1:] for call in stand_ins.calls(dbus)]
    destination = ["--session", "--print-reply", "--dest=org.kde.kdialog-4242", "/ProgressDialog"]
    assert asked[0] == destination + ["org.kde.kdialog.ProgressDialog.wasCancelled"], asked
    assert asked[-1] == destination + ["org.kde.kdialog.ProgressDialog.close"]
    (question,) = [call for call in stand_ins.calls(kdialog) if "--yesno" in call]
    assert ("You stopped the search of your home" in question[-1]) is (cancelled == "true"), question
    assert status == 0, output


def test_the_walk_enters_no_network_or_fuse_file_system(tmp_path, prefix_at):
    """The walk itself, on the kernel's table of mounts as a desktop's
    session has it: an NFS share, a Samba share through GNOME's gvfs, the
    document portal, sshfs are never entered; an NTFS drive (ntfs-3g's
    fuseblk) and the home's own file system are. (This machine can mount
    none of them: the table stands in, giving the folder's own device
    that kind.)"""
    from marquell_config.search import home_walk

    for name, kind, entered in [("nas", "nfs4", False), ("gvfs", "fuse.gvfsd-fuse", False),
                                ("doc", "fuse.portal", False), ("server", "fuse.sshfs", False),
                                ("Windows", "fuseblk", True), ("Games", "ext4", True)]:
        folder = str(tmp_path / name)
        prefix = prefix_at(os.path.join(folder, "Marquell"))
        walked = home_walk.walk([folder], set(), lambda: True, kinds={os.stat(folder).st_dev: kind})
        assert walked.prefixes == ([prefix] if entered else []), (name, kind)


def test_a_mount_inside_the_home_is_told_by_its_device(tmp_path, prefix_at):
    """A file system mounted in the home (a tmpfs, in a mount namespace of
    the walk's own) is told from the home's by its device: where the
    kernel's table says it is a network share's (which this machine cannot
    mount: the table's kind stands in), it is not entered; where it says
    tmpfs, it is."""
    import subprocess

    home = tmp_path / "home"
    share = home / "NAS"
    share.mkdir(parents=True)
    prefix_at(home / "Games" / "here")
    code = ("import os, sys; sys.path.insert(0, %r)\n"
            "from marquell_config.search import home_walk\n"
            "os.makedirs(%r + '/Marquell/drive_c')\n"
            "for name in ('user.reg', 'system.reg'): open(%r + '/Marquell/' + name, 'w').close()\n"
            "kinds = home_walk.mount_kinds()\n"
            "device = os.stat(%r).st_dev\n"
            "assert kinds[device] == 'tmpfs', kinds.get(device)\n"
            "print(sorted(home_walk.walk([%r], set(), lambda: True, kinds).prefixes))\n"
            "kinds[device] = 'nfs4'\n"
            "print(sorted(home_walk.walk([%r], set(), lambda: True, kinds).prefixes))\n"
            % (os.path.join(os.path.dirname(__file__), "..", "..", "linux"), str(share), str(share), str(share),
               str(home), str(home)))
    done = subprocess.run([sealed.this_machines("unshare"), "--map-root-user", "--mount", sealed.this_machines("sh"),
                           "-c", 'mount -t tmpfs tmpfs "$1" && exec "$2" -c "$3"', "sh", str(share),
                           sealed.this_machines("python3"), code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True, timeout=60)
    if done.returncode != 0 and "unshare" in done.stderr:
        pytest.skip("no mount namespace here: %s" % done.stderr.strip())
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [repr(sorted([str(home / "Games" / "here"), str(share / "Marquell")])),
                                        repr([str(home / "Games" / "here")])]


MOUNTINFO = """\
22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw
25 22 0:5 / /dev rw,nosuid shared:2 - devtmpfs udev rw,size=8000000k
26 22 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw
61 22 8:3 / /home rw,relatime shared:30 - btrfs /dev/sda3 rw,subvol=/home
90 61 0:48 / /home/me/NAS rw,relatime shared:45 - nfs4 nas:/export rw,vers=4.2
95 30 0:52 / /run/user/1000/gvfs rw,nosuid,nodev,relatime shared:50 - fuse.gvfsd-fuse gvfsd-fuse rw,user_id=1000
96 30 0:53 / /run/user/1000/doc rw,nosuid,nodev,relatime shared:51 - fuse.portal portal rw,user_id=1000
98 22 8:17 / /run/media/me/Windows\\040Drive rw,nosuid,nodev,relatime shared:60 - fuseblk /dev/sdb1 rw,user_id=0
"""


def test_the_kernels_table_of_mounts_is_read_as_proc_writes_it(tmp_path):
    from marquell_config.search import home_walk

    table = tmp_path / "mountinfo"
    table.write_text(MOUNTINFO)
    kinds = home_walk.mount_kinds(str(table))
    assert kinds == {os.makedev(8, 2): "ext4", os.makedev(0, 5): "devtmpfs", os.makedev(0, 21): "proc",
                     os.makedev(8, 3): "btrfs", os.makedev(0, 48): "nfs4", os.makedev(0, 52): "fuse.gvfsd-fuse",
                     os.makedev(0, 53): "fuse.portal", os.makedev(8, 17): "fuseblk"}
    assert [bool(home_walk.skipped(kind)) for kind in ("ext4", "btrfs", "fuseblk", "nfs4", "proc", "fuse.portal",
                                                         "fuse.gvfsd-fuse", "fuse.someone-elses")] == [
        False, False, False, True, True, True, True, True]


def test_the_walk_never_opens_what_is_not_a_folder(tmp_path, prefix_at):
    """A FIFO (which would block a reader for ever) and a link to a device
    beside the prefix, and a folder whose user.reg is a FIFO: listed, never
    opened, and the last is no prefix."""
    from marquell_config.search import home_walk

    home = tmp_path / "home"
    prefix = prefix_at(home / "Games" / "Marquell")
    os.mkfifo(str(home / "Games" / "a fifo"))
    os.symlink("/dev/zero", str(home / "Games" / "zero"))
    trap = prefix_at(home / "Games" / "trap")
    os.remove(os.path.join(trap, "user.reg"))
    os.mkfifo(os.path.join(trap, "user.reg"))
    assert stat.S_ISFIFO(os.lstat(str(home / "Games" / "a fifo")).st_mode)
    assert home_walk.walk([str(home)], set(), lambda: True).prefixes == [prefix]
