"""The search of one home for the prefixes that hold Marquell's settings:
the catalogue of its prefixes and Wine builds, from every source, and what
the search learnt of each registry file, kept for the next start; and,
where no source's rule leads to the settings, the search of the home and
the desktop's drives (home_search), with the walk that knows no game
launcher (home_walk)."""
