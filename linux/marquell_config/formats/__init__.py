"""Readers (and one writer) of the file formats that the launcher meets:
Wine's registry files, Steam's KeyValues files and the YAML that the game
launchers' PyYAML dumps. Each knows its format; none knows who wrote the
file or why."""
