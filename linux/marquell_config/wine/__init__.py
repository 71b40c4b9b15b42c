"""Wine itself: prefixes and what their folders tell, the Wine builds and
how each is run, which build runs a prefix, and starting Wine's programs."""
