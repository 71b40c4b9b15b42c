"""Talking to the player: messages on the terminal or in the desktop's
dialogs, the display check, the texts of refusals and the commands to copy."""
