"""What a prefix and a start need for the dialog's Japanese text: fonts
with the right measurements, and the Japanese code page."""
