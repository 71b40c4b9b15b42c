"""The search of one home for the prefixes that hold Marquell's settings:
the catalogue of its prefixes and Wine builds, from every source, and what
the search learnt of each registry file, kept for the next start."""
