"""The Linux launcher of MarquellConfig: finds the Wine prefix that holds
Marquell's settings and the Wine build that prefix belongs to, prepares the
prefix for Japanese text and opens the dialog there."""
