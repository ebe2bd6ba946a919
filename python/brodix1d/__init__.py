"""brodix1d for Python: loads the brodix1d module and asks for its services through `lib` (ctypes only).

    import brodix1d
    with brodix1d.Module() as m:
        print("%04X" % m.file_crc("digits.txt", 0))

The module is looked for in this order: the path in the environment variable BRODIX1D_MODULE, the module
installed beside this package by `cmake --install`, the system's library search path.
"""

from ._version import __version__
from .module import Brodix1dError, DiagContextView, Module, candidates, host_path
from .records import (
    DES_DECRYPT,
    DES_ENCRYPT,
    DES_MODE_CBC,
    DES_MODE_ECB,
    DES_MODE_PARITY,
    PATH_MAX,
)
from .words import describe_error

__all__ = [
    "__version__",
    "Brodix1dError",
    "DiagContextView",
    "Module",
    "candidates",
    "host_path",
    "describe_error",
    "DES_DECRYPT",
    "DES_ENCRYPT",
    "DES_MODE_CBC",
    "DES_MODE_ECB",
    "DES_MODE_PARITY",
    "PATH_MAX",
]
