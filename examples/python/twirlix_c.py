"""Twirlix's C interface (twirlix/twirlix.h) through ctypes: the functions with their argument
and result types, the frame structure and the listener type. No package beyond Python's own.

The library is found through $TWIRLIX_C_LIBRARY (a path), else by its name on the system's
search path (libtwirlix_c.so.1, libtwirlix_c.dll)."""
import ctypes
import ctypes.util
import os
import sys

OK, REFUSED, UNKNOWN_PROPERTY, BAD_VALUE, BAD_HANDLE, BAD_ARGUMENT = range(6)
NO_DISPLAY, NO_WINDOW, TOO_SMALL, BUSY, FAILED = range(6, 11)
OPENING, CLOSING = 0, 1


class Frame(ctypes.Structure):
    _fields_ = [("angle", ctypes.c_double), ("effect", ctypes.c_int32),
                ("index", ctypes.c_int32), ("width", ctypes.c_uint32),
                ("height", ctypes.c_int32), ("drawn", ctypes.c_int32),
                ("pause", ctypes.c_uint32)]


# cdecl everywhere, as twirlix.h says (ctypes.CFUNCTYPE is cdecl on Windows too).
FrameListener = ctypes.CFUNCTYPE(None, ctypes.POINTER(Frame), ctypes.c_void_p)


class TwirlixError(Exception):
    def __init__(self, status, message, english):
        super().__init__(f"{message} ({english})" if message != english else message)
        self.status, self.message, self.english = status, message, english


def _load():
    path = os.environ.get("TWIRLIX_C_LIBRARY")
    if not path:
        path = ctypes.util.find_library("twirlix_c") or (
            "libtwirlix_c.dll" if sys.platform == "win32" else "libtwirlix_c.so.1")
    return ctypes.CDLL(path)


lib = _load()
_handle = ctypes.c_void_p
_status = ctypes.c_int
_text = ctypes.c_char_p
_signatures = {
    "twirlix_last_error": (_text, []),
    "twirlix_last_error_english": (_text, []),
    "twirlix_version": (_text, []),
    "twirlix_use_display": (_status, [_text, _text]),
    "twirlix_use_headless_display": (_status, [ctypes.c_int, ctypes.c_int]),
    "twirlix_use_x11_display": (_status, [_text]),
    "twirlix_form_create": (_status, [ctypes.c_int] * 4 + [ctypes.POINTER(_handle)]),
    "twirlix_form_free": (_status, [_handle]),
    "twirlix_form_show": (_status, [_handle]),
    "twirlix_form_set_picture": (_status, [_handle, ctypes.c_char_p, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_size_t]),
    "twirlix_component_create": (_status, [_handle, ctypes.POINTER(_handle)]),
    "twirlix_set_property": (_status, [_handle, _text, _text]),
    "twirlix_get_property": (_status, [_handle, _text, ctypes.c_char_p, ctypes.c_size_t,
                                       ctypes.POINTER(ctypes.c_size_t)]),
    "twirlix_rotate_create": (_status, [_handle]),
    "twirlix_rotate_closes": (_status, [_handle]),
    "twirlix_effect_done": (_status, [_handle, ctypes.POINTER(ctypes.c_int)]),
    "twirlix_set_frame_listener": (_status, [_handle, FrameListener, ctypes.c_void_p]),
    "twirlix_form_adopt": (_status, [ctypes.c_uint64, ctypes.POINTER(_handle)]),
    "twirlix_form_get_bounds": (_status, [_handle] + [ctypes.POINTER(ctypes.c_int)] * 4),
    "twirlix_write_rastr": (_status, [_handle]),
    "twirlix_rotate_close": (_status, [_handle]),
    "twirlix_image_held": (_status, [_handle, ctypes.POINTER(ctypes.c_int)]),
    "twirlix_screen_size": (_status, [ctypes.POINTER(ctypes.c_int)] * 2),
    "twirlix_screen_read": (_status, [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_size_t]),
    "twirlix_report_why": (_status, [ctypes.c_int]),
    "twirlix_last_why": (_text, []),
}
for _name, (_result, _arguments) in _signatures.items():
    getattr(lib, _name).restype = _result
    getattr(lib, _name).argtypes = _arguments


def check(status):
    """Raises TwirlixError, with both messages, unless the call succeeded."""
    if status != OK:
        raise TwirlixError(status, lib.twirlix_last_error().decode(),
                           lib.twirlix_last_error_english().decode())


def get_property(component, name):
    needed = ctypes.c_size_t(0)
    lib.twirlix_get_property(component, name.encode(), None, 0, ctypes.byref(needed))
    buffer = ctypes.create_string_buffer(needed.value)
    check(lib.twirlix_get_property(component, name.encode(), buffer, needed.value, None))
    return buffer.value.decode()
