"""Waiting for a window with a given title to appear on the X display,
without polling: an X client (libX11 through ctypes) that hears every
top-level window being mapped and every change of a window's name."""

import ctypes
import ctypes.util
import os
import select
import time

_X = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
PROPERTY_CHANGE_MASK = 1 << 22
MAP_NOTIFY = 19
PROPERTY_NOTIFY = 28


class _Event(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("pad", ctypes.c_long * 24)]


class _MapEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("event", ctypes.c_ulong), ("window", ctypes.c_ulong)]


_X.XOpenDisplay.restype = ctypes.c_void_p
_X.XOpenDisplay.argtypes = [ctypes.c_char_p]
_X.XDefaultRootWindow.restype = ctypes.c_ulong
_X.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_X.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
_X.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Event)]
_X.XPending.argtypes = [ctypes.c_void_p]
_X.XConnectionNumber.argtypes = [ctypes.c_void_p]
_X.XFlush.argtypes = [ctypes.c_void_p]
_X.XCloseDisplay.argtypes = [ctypes.c_void_p]
_X.XInternAtom.restype = ctypes.c_ulong
_X.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_X.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
                                  ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                  ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
                                  ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
_X.XFree.argtypes = [ctypes.c_void_p]

# Windows come and go while the watcher asks for their names: an error about
# one that has gone is expected, not fatal (Xlib's own handler would exit).
_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
_X.XSetErrorHandler.argtypes = [_ERROR_HANDLER.__class__]
_X.XSetErrorHandler(_ERROR_HANDLER)


class Watcher:
    """Hears the display before anything is started, so that no window is
    missed; wait(title) then returns the time at which one was there."""

    def __init__(self, display=None):
        self.display = _X.XOpenDisplay((display or os.environ["DISPLAY"]).encode())
        if not self.display:
            raise RuntimeError("cannot open the display")
        self.root = _X.XDefaultRootWindow(self.display)
        self.name_atom = _X.XInternAtom(self.display, b"_NET_WM_NAME", 0)
        self.utf8_atom = _X.XInternAtom(self.display, b"UTF8_STRING", 0)
        _X.XSelectInput(self.display, self.root, SUBSTRUCTURE_NOTIFY_MASK)
        _X.XFlush(self.display)

    def close(self):
        _X.XCloseDisplay(self.display)

    def _name(self, window):
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        count, rest, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if _X.XGetWindowProperty(self.display, window, self.name_atom, 0, 1024, 0, self.utf8_atom, ctypes.byref(kind),
                                 ctypes.byref(form), ctypes.byref(count), ctypes.byref(rest), ctypes.byref(data)) != 0:
            return None
        if not data.value:
            return None
        try:
            return ctypes.string_at(data.value, count.value).decode("utf-8", "replace")
        finally:
            _X.XFree(data)

    def wait(self, title, timeout):
        """The monotonic time at which a window titled title was mapped (or
        got that title after being mapped); None after timeout seconds."""
        deadline = time.monotonic() + timeout
        event = _Event()
        descriptor = _X.XConnectionNumber(self.display)
        while True:
            while _X.XPending(self.display):
                _X.XNextEvent(self.display, ctypes.byref(event))
                if event.type not in (MAP_NOTIFY, PROPERTY_NOTIFY):
                    continue
                fields = ctypes.cast(ctypes.byref(event), ctypes.POINTER(_MapEvent)).contents
                # A map event names the mapped window after the parent; a
                # property event names its window first.
                window = fields.window if event.type == MAP_NOTIFY else fields.event
                if event.type == MAP_NOTIFY:
                    _X.XSelectInput(self.display, window, PROPERTY_CHANGE_MASK)
                if self._name(window) == title:
                    return time.monotonic()
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            select.select([descriptor], [], [], left)
