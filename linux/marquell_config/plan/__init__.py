"""The plan of a start: which prefix (found how), which Wine build and why,
which program, and the command that opens the dialog; or a refusal, why
there is none. Making it changes nothing (--dry-run prints it); running it
is run.py's."""
