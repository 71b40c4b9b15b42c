"""Changes to an input, as damage and hostile edits make them: bits
flipped, bytes changed, put in, taken out, a part repeated (nesting, long
lines, many records), a token many times over, cut short, another
input's part spliced in, and the tokens that each format gives a meaning
to."""

import struct

# Bytes and tokens that readers give a meaning to, by the kind of seed.
TOKENS = {
    "registry": [b"\\", b'"', b"[", b"]", b"hex:", b"hex(7):", b"hex(2):", b"dword:", b"str(2):", b"\\x", b"\\x3042",
                 b"\\0", b",\\\n  ", b"\n[", b"#arch=", b"=", b"@=", b"\n", b"\xe3\x81\x82", b"\xff"],
    "export": [b"\\", b'"', b"[", b"]", b"hex:", b"hex(7):", b"dword:", b"=-", b"@=", b"\r\n", b",\\\r\n  ",
               b"\x00", b"\xff\xfe", b"\xd8\x00"],
    "vdf": [b'"', b"{", b"}", b"\\", b"\\n", b"//", b"[$WIN32]", b"#include ", b"#base ", b"\n", b"\t", b"\xef\xbb\xbf"],
    "binary vdf": [b"\x00", b"\x01", b"\x02", b"\x05", b"\x07", b"\x08", b"\x0a", b"\x00\x00", b"\xff\xff\xff\xff"],
    "yaml": [b"- ", b": ", b"? ", b"&a ", b"*a", b'"', b"'", b"\\u3042", b"\\x", b"\\", b"#", b"\n", b"\n  ", b"---",
             b"...", b"{}", b"[]", b"[", b"{", b"|", b"!!str ", b"\t", b"\xc3", b"\xef\xbb\xbf"],
    "json": [b"[", b"]", b"{", b"}", b'"', b"\\", b'\\"', b"\\u0000", b"\\ud800", b",", b":", b"1e999", b"\xc3"],
    "font": [struct.pack(">I", value) for value in (0, 1, 0xFFFF, 0x10000, 0x7FFFFFFF, 0xFFFFFFFF)] +
            [b"ttcf", b"name", b"OTTO", b"\x00\x01\x00\x00", b"\x00\x03\x00\x01", b"\xff\xff"],
    "desktop entry": [b"\\", b'"', b"'", b"%", b"%%", b"%U", b"=", b"[", b"]", b"\n", b"\\s", b"\\;", b";", b"env ",
                      b"WINEPREFIX=", b"#"],
    "search cache": [b"\\", b"\\n", b"\n", b" ", b"0", b"1", b"end ", b"\xff"],
    "pga.db": [b"\x00", b"\xff", b"\x0d", b"\xff\xfe", b"CREATE TABLE", b"\xc3"],
    "lutris.conf": [b"[", b"]", b"=", b":", b"\n", b"%", b"%(x)s", b"\t", b"\xff"],
    "update stamp": [b"disable", b"+", b"-", b"9" * 40, b"\x00", b" "],
    "playonlinux.cfg": [b"=", b"\n", b"\r", b"VERSION=", b"\xff"],
    "config_info": [b"\n", b"/files/share/fonts/", b"/", b"\x00", b"\xff"],
}
_SPECIAL = [0x00, 0x01, 0x0A, 0x0D, 0x20, 0x22, 0x27, 0x5B, 0x5C, 0x5D, 0x7B, 0x7D, 0x7F, 0x80, 0xC3, 0xE3, 0xFF]


def _flip(data, rng, tokens, pool):
    if not data:
        return data
    at = rng.randrange(len(data))
    return data[:at] + bytes([data[at] ^ (1 << rng.randrange(8))]) + data[at + 1 :]


def _set(data, rng, tokens, pool):
    if not data:
        return data
    at = rng.randrange(len(data))
    return data[:at] + bytes([rng.choice(_SPECIAL) if rng.random() < 0.6 else rng.randrange(256)]) + data[at + 1 :]


def _put_in(data, rng, tokens, pool):
    at = rng.randrange(len(data) + 1)
    added = rng.choice(tokens) if tokens and rng.random() < 0.7 else bytes(rng.randrange(256)
                                                                         for _ in range(rng.randint(1, 8)))
    return data[:at] + added + data[at:]


def _take_out(data, rng, tokens, pool):
    if not data:
        return data
    at = rng.randrange(len(data))
    return data[:at] + data[at + rng.randint(1, min(64, len(data) - at)) :]


def _repeat(data, rng, tokens, pool):
    """A part repeated: what makes nesting, long lines and many records."""
    if not data:
        return data
    at = rng.randrange(len(data))
    part = data[at : at + rng.randint(1, 32)]
    return data[:at] + part * rng.choice([2, 3, 10, 100, 1000]) + data[at:]


def _nest(data, rng, tokens, pool):
    """A token put in many times over: nesting, escapes, markers."""
    if not tokens:
        return data
    at = rng.randrange(len(data) + 1)
    return data[:at] + rng.choice(tokens) * rng.choice([50, 200, 1000, 3000]) + data[at:]


def _cut(data, rng, tokens, pool):
    return data[: rng.randrange(len(data) + 1)]


def _splice(data, rng, tokens, pool):
    other = rng.choice(pool)
    if not other:
        return data
    at, start = rng.randrange(len(data) + 1), rng.randrange(len(other))
    return data[:at] + other[start : start + rng.randint(1, 256)] + data[at:]


def _number(data, rng, tokens, pool):
    """A 16- or 32-bit number changed where one may stand (binary formats)."""
    if len(data) < 4:
        return data
    at = rng.randrange(len(data) - 3)
    form = rng.choice([">H", ">I", "<i"])
    value = rng.choice([0, 1, 2, 0x7F, 0xFF, 0x7FFF, 0xFFFF, 0x7FFFFFFF, -1, len(data), len(data) + 1])
    try:
        packed = struct.pack(form, value)
    except struct.error:
        packed = struct.pack(form, 0)
    return data[:at] + packed + data[at + len(packed) :]


MUTATIONS = [_flip, _set, _put_in, _take_out, _repeat, _nest, _cut, _splice, _number]


def mutated(data, rng, kind, pool, most=8):
    """data with one to most changes."""
    tokens = TOKENS.get(kind, [])
    for _ in range(rng.randint(1, most)):
        data = rng.choice(MUTATIONS)(data, rng, tokens, pool)
    return data
