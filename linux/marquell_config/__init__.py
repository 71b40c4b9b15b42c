"""The Linux launcher of MarquellConfig: finds the Wine prefix that holds
Marquell's settings and the Wine build that prefix belongs to, prepares the
prefix for Japanese text and opens the dialog there.

A start is a plan (plan/: which prefix, build and program, or why none),
then a run (run.py). The search for the prefixes is in search/, their
sources in sources/, Wine's own matters in wine/, the preparation in
japanese_text/, what the player reads in player/, and the readers of file
formats in formats/.

It is started for every opening of the dialog, so what it imports is part of
the time a player waits (bench/'s table says how much): a module imports the
readers of the game launchers' formats, and the tools only one case needs
(subprocess, tempfile), where they are used; and the type names of the
annotations come from typing only for type checkers ("if TYPE_CHECKING:"),
as typing and the re module that it brings are among the largest imports
there are. mypy checks them (tools/check-python).
"""
