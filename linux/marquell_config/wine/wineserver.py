"""A wineserver that already runs for a prefix: every Wine process in the
prefix must agree with it on its synchronisation (esync, fsync)."""

from __future__ import annotations

import os

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Optional


# What a wineserver and every process that uses it must agree on.
SYNC_VARIABLES = ("WINEESYNC", "WINEFSYNC")


def running_environment(prefix: str, home: str) -> Optional[Dict[str, str]]:
    """The environment of a wineserver that runs for prefix, if one does
    (found in /proc, as protontricks finds it)."""
    wanted = os.path.realpath(prefix)
    try:
        processes = [name for name in os.listdir("/proc") if name.isdigit()]
    except OSError:
        return None
    for pid in processes:
        try:
            with open("/proc/%s/comm" % pid, "rb") as file:
                # Debian's is wineserver64 (or wineserver32).
                if not file.read().startswith(b"wineserver"):
                    continue
            with open("/proc/%s/environ" % pid, "rb") as file:
                pairs = [item.split(b"=", 1) for item in file.read().split(b"\0") if b"=" in item]
        except OSError:
            continue
        env = {key.decode("utf-8", "replace"): value.decode("utf-8", "replace") for key, value in pairs}
        served = env.get("WINEPREFIX") or os.path.join(env.get("HOME", home), ".wine")
        if os.path.realpath(served) == wanted:
            return env
    return None
