"""The records that cross the module's `lib` boundary, as ctypes structures.

Every record is packed without gaps and little-endian.  Pointers, module handles and `lib_request.arg` are as
wide as the process's pointers: 4 bytes in a 32-bit process, 8 bytes in a 64-bit one, which gives the two
layouts of include/brodix1d.h.  `layouts(pointer)` builds the records for a given pointer type, so the layout of
the other pointer size can be examined too; the module level names are the records of this process.
"""

import ctypes
from types import SimpleNamespace

PATH_MAX = 260  # every path buffer, terminating NUL included

GROUP_MODULE = 0
GROUP_SERVICE = 4
CMD_HANDSHAKE = 1
CMD_MODULE_PATH = 2
CMD_INFO = 17
CMD_CIPHER = 0x8000
CMD_FILE_CRC = 125
CMD_TEMPNAME = 127
CMD_TEMPNAME_ENV = 128

DES_MODE_PARITY = 0
DES_MODE_ECB = 1
DES_MODE_CBC = 2
DES_ENCRYPT = 0
DES_DECRYPT = 1


class DiagContext(ctypes.LittleEndianStructure):
    """One diagnostic context: the last function tag and the first five recorded errors (238 bytes)."""

    _pack_ = 1
    _fields_ = [
        ("tag", ctypes.c_char * 21),
        ("err_point", ctypes.c_int32 * 5),
        ("err_tag", (ctypes.c_char * 21) * 5),
        ("err_used", ctypes.c_uint8 * 5),
        ("err_count", ctypes.c_int8),
        ("unused_152", ctypes.c_uint8 * 80),
        ("unused_232", ctypes.c_uint8 * 4),
        ("err_enable", ctypes.c_uint8),
        ("trace_enable", ctypes.c_uint8),
    ]


def layouts(pointer):
    """The records whose pointer fields have the ctypes type `pointer` (c_void_p, c_uint32 or c_uint64)."""

    def record(name, fields):
        return type(name, (ctypes.LittleEndianStructure,), {"_pack_": 1, "_fields_": fields})

    return SimpleNamespace(
        LibRequest=record(
            "LibRequest", [("group", ctypes.c_int32), ("command", ctypes.c_int32), ("arg", pointer)]
        ),
        LibInfo=record(
            "LibInfo",
            [
                ("info_words", ctypes.c_int32 * 7),
                ("ctx_index", ctypes.c_int8),
                ("unused_29", ctypes.c_uint8 * 3),
                ("ctx_current", pointer),
                ("info_text", ctypes.c_uint8 * 23),
            ],
        ),
        DesArgs=record(
            "DesArgs",
            [
                ("buffer", pointer),
                ("length", ctypes.c_int32),
                ("key", pointer),
                ("iv", pointer),
                ("mode", ctypes.c_int32),
                ("direction", ctypes.c_int32),
            ],
        ),
        FileCrcArgs=record(
            "FileCrcArgs", [("path", pointer), ("mode", ctypes.c_int8), ("result", pointer)]
        ),
        TempnameArgs=record(
            "TempnameArgs", [("dir", pointer), ("out", pointer), ("full", ctypes.c_int8)]
        ),
        TempnameEnvArgs=record("TempnameEnvArgs", [("out", pointer), ("full", ctypes.c_int8)]),
    )


_native = layouts(ctypes.c_void_p)
LibRequest = _native.LibRequest
LibInfo = _native.LibInfo
DesArgs = _native.DesArgs
FileCrcArgs = _native.FileCrcArgs
TempnameArgs = _native.TempnameArgs
TempnameEnvArgs = _native.TempnameEnvArgs
