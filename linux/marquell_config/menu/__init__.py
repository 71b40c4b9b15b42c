"""The desktop's menu: --add-to-menu writes a desktop entry that starts
this launcher where it lies, with the program's icon, for the current user;
--remove-from-menu takes out what that wrote. Steam's "Add a Non-Steam
Game" offers the programs of that menu, which is how a Steam Deck player
gets the dialog in Gaming Mode."""
