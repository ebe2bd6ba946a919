"""Loading the brodix1d module and speaking to its one export `lib`."""

import ctypes
import errno
import operator
import os
import sys

from . import records as r
from .words import describe_error

MODULE_FILE = "BRODIX1D.dll" if sys.platform == "win32" else "libbrodix1d.so"
DRIVES_VARIABLE = "BRODIX1D_DRIVES"


class Brodix1dError(OSError):
    """The module could not be loaded or opened, or one of its commands failed.

    `errors` holds the errors the module recorded, as (tag, point, words) tuples.  For a failed file operation
    `errno`, `strerror` and `filename` hold the system's reason where it is known (a missing file: ENOENT), as
    for any OSError; otherwise they are None.  `from_module` is False for a failure before the module could run
    (it was not loaded): the message then says nothing of recorded errors.
    """

    def __init__(self, what, errors=(), code=None, filename=None, from_module=True):
        self.what = what
        self.errors = list(errors)
        self.from_module = from_module
        text = what
        if code is not None:
            text += ": " + os.strerror(code)
        if self.errors:
            words = "; ".join(words for _, _, words in self.errors)
            text += " (" + words + ")" if code is not None else ": " + words
        elif code is None and from_module:
            text += " (the module recorded no error)"
        if code is not None:
            super().__init__(code, os.strerror(code), filename)
        else:
            super().__init__(text)
        self._text = text

    def __str__(self):
        return self._text

    def __reduce__(self):
        return (_rebuild_error, (self.what, self.errors, self.errno, self.filename, self.from_module))


def _rebuild_error(what, errors, code, filename, from_module=True):
    return Brodix1dError(what, errors, code, filename, from_module)


def _system_reason(path, want_directory):
    """Why the system refuses `path` (a file to read, or a folder when want_directory), as an errno, or None.

    The module records only where it failed; the binding asks the system itself, as brodix does.
    """
    try:
        if want_directory:
            if not os.path.isdir(path):
                os.stat(path)  # raises when the path is missing or unreachable
                return errno.ENOTDIR
            os.listdir(path)
        elif os.path.isdir(path):
            return errno.EISDIR
        else:
            with open(path, "rb") as f:
                f.read(1)
    except OSError as e:
        return e.errno
    return None


def _installed_module():
    """The module that `cmake --install` put beside this package, or None when this is not an installation."""
    try:
        from ._location import MODULE_FROM_PACKAGE
    except ImportError:
        return None
    here = os.path.dirname(os.path.abspath(__file__))
    return os.path.normpath(os.path.join(here, MODULE_FROM_PACKAGE))


def candidates():
    """Where the module is looked for: the path in BRODIX1D_MODULE when it is set (then only that), else the
    module installed beside this package, then the system's library search path (a bare file name)."""
    named = os.environ.get("BRODIX1D_MODULE")
    if named:
        return [named]  # a module named on purpose is the only one tried: a wrong name fails loudly
    found = []
    installed = _installed_module()
    if installed is not None and os.path.exists(installed):
        found.append(installed)
    found.append(MODULE_FILE)  # a bare name: the system's library search path
    return found


def host_path(path):
    """A path handed out by the module in drive form (C:\\tmp\\x) as a host path (/tmp/x), by the drive table.

    On Linux drive C: is the root and further drives come from BRODIX1D_DRIVES ("D=/mnt/data;E=/srv", later
    entries win).  A path on an unmapped drive, and every path on Windows, is returned as it is.
    """
    if sys.platform == "win32" or len(path) < 2 or not path[0].isalpha() or path[1] != ":":
        return path
    letter = path[0].upper()
    root = "/" if letter == "C" else ""
    for entry in os.environ.get(DRIVES_VARIABLE, "").split(";"):
        if len(entry) >= 2 and entry[1] == "=" and entry[0].upper() == letter:
            folder = entry[2:]
            if folder == "" or folder.startswith("/"):
                root = folder
    if not root:
        return path
    rest = path[2:].replace("\\", "/").lstrip("/")
    root = root.rstrip("/") or "/"
    if not rest:
        return root
    return "/" + rest if root == "/" else root + "/" + rest


def _text(value, what):
    if isinstance(value, os.PathLike):
        value = os.fspath(value)
    if isinstance(value, str):
        value = os.fsencode(value)
    if not isinstance(value, bytes):
        raise TypeError("%s must be a path, str or bytes, not %s" % (what, type(value).__name__))
    if b"\0" in value:
        raise ValueError("%s contains a NUL byte" % what)
    return value


def _bytes_like(value, what):
    """The bytes of a bytes-like object (bytes, bytearray, memoryview, array...).  Nothing else is taken: bytes()
    would turn an int n into n zero bytes and a list of ints into bytes, so an int key would be a key of zeros."""
    try:
        with memoryview(value) as view:
            return view.tobytes()
    except TypeError:
        raise TypeError("%s must be bytes-like (bytes, bytearray or memoryview), not %s"
                        % (what, type(value).__name__)) from None


def _eight_bytes(value, what):
    if isinstance(value, str):
        raise TypeError("%s must be 8 bytes (bytes, bytearray or memoryview), not str: encode it, or use "
                        "bytes.fromhex() for a key written in hex" % what)
    value = _bytes_like(value, what)
    if len(value) != 8:
        raise ValueError("%s must be 8 bytes, not %d" % (what, len(value)))
    return value


# The modes and directions the binding accepts.  The module itself reads any other mode as ECB and any other
# direction as decrypt (ECB) or no change (CBC); a Python caller gets a ValueError for them instead.
_DES_MODES = (r.DES_MODE_ECB, r.DES_MODE_CBC, r.DES_MODE_PARITY)
_DES_DIRECTIONS = (r.DES_ENCRYPT, r.DES_DECRYPT)


class Module:
    """The loaded and opened module.

    Module(path=None): loads the module from `path`, or from the first place of `candidates()` that loads, and
    opens it with the handshake.  Before each service call the current diagnostic context's error list is
    emptied and error recording is switched on, so that a failure raises Brodix1dError with the errors of that
    call.  close() (or leaving a `with` block) unloads the module.
    """

    def __init__(self, path=None):
        tried = []
        self._dll = self._lib = None
        for candidate in [os.fspath(path)] if path is not None else candidates():
            try:
                dll = self._load(candidate)
            except OSError as e:
                tried.append("%s (%s)" % (candidate, e))
                continue
            try:
                self._lib = dll.lib
            except AttributeError:
                # A library, but not the module: it has no export `lib`.
                self._dll = dll
                self.close()
                tried.append("%s (a library without the export `lib`: not the brodix1d module)" % candidate)
                continue
            self._dll = dll
            break
        if self._dll is None:
            if path is not None:
                what = "cannot load the module: "  # the caller named it: no other place is of use
            elif os.environ.get("BRODIX1D_MODULE"):
                what = "cannot load the module that BRODIX1D_MODULE names: "
            else:
                what = "cannot load the module (set BRODIX1D_MODULE to its file): "
            raise Brodix1dError(what + "; ".join(tried), from_module=False)
        self._lib.restype = ctypes.c_int32
        self._lib.argtypes = [ctypes.POINTER(r.LibRequest)]
        handle = ctypes.c_void_p(self._dll._handle)
        result, _ = self._call(r.GROUP_MODULE, r.CMD_HANDSHAKE, ctypes.addressof(handle))
        if result != 0:
            self.close()
            raise Brodix1dError("the module refused the handshake")

    @staticmethod
    def _load(path):
        if sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4:
            return ctypes.WinDLL(path)  # `lib` uses the standard calling convention on 32-bit Windows
        mode = getattr(os, "RTLD_NOW", 0) | getattr(os, "RTLD_LOCAL", 0)
        return ctypes.CDLL(path, mode=mode)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """Unloads the module; the Module and the contexts read from it cannot be used afterwards."""
        if self._dll is None:
            return
        handle = self._dll._handle
        self._dll = self._lib = None
        if sys.platform == "win32":
            ctypes.windll.kernel32.FreeLibrary(ctypes.c_void_p(handle))
        else:
            dlclose = ctypes.CDLL(None).dlclose
            dlclose.argtypes = [ctypes.c_void_p]
            dlclose(handle)

    # --- the raw interface ---------------------------------------------------------------------------------
    def _call(self, group, command, arg):
        if self._lib is None:
            raise ValueError("the module is closed")
        request = r.LibRequest(group, command, arg)
        return self._lib(ctypes.byref(request)), request

    def call(self, group, command, arg=None):
        """`lib` with the request (group, command, arg); arg is an address or None.  Returns (result, arg)."""
        result, request = self._call(group, command, arg)
        return result, request.arg

    def _service(self, what, group, command, arg, path=None, want_directory=False):
        """`lib` with error recording on; a failure raises Brodix1dError with the recorded errors and, for a
        command on the file or folder `path`, the system's reason where it has one."""
        self._reset_context()
        result, _ = self._call(group, command, arg)
        if result != 0:
            errors = self.errors()
            code = _system_reason(path, want_directory) if path is not None else None
            raise Brodix1dError(what, errors, code, os.fsdecode(path) if path is not None else None)

    # --- information block and contexts --------------------------------------------------------------------
    def _info_block(self):
        result, request = self._call(r.GROUP_MODULE, r.CMD_INFO, None)
        if result != 0 or not request.arg:
            raise Brodix1dError("the module refused its information block (0, 17)")
        return r.LibInfo.from_address(request.arg), request.arg

    def context(self):
        """The current diagnostic context (a DiagContext over the module's memory: writes go to the module)."""
        block, _ = self._info_block()
        if not block.ctx_current:
            raise Brodix1dError("the information block names no current context")
        return DiagContextView(block.ctx_current)

    def info(self):
        """The information block (0, 17): its address, info_words, ctx_index and the current context's address."""
        block, address = self._info_block()
        return {
            "address": address,
            "info_words": list(block.info_words),
            "ctx_index": block.ctx_index,
            "ctx_current": block.ctx_current,
            "info_text": bytes(block.info_text),
        }

    def errors(self):
        """The errors recorded in the current context, as (tag, point, words) tuples, in the order recorded."""
        ctx = self.context().record
        found = []
        for i in range(5):
            if ctx.err_used[i] != 1:
                continue
            tag = bytes(ctx.err_tag[i]).split(b"\0", 1)[0].decode("latin-1")
            point = ctx.err_point[i]
            found.append((tag, point, describe_error(tag, point)))
        return found

    def _reset_context(self):
        ctx = self.context().record
        ctx.err_count = 0
        ctypes.memset(ctx.err_used, 0, 5)
        ctx.err_enable = 1

    # --- services --------------------------------------------------------------------------------------------
    def module_path(self):
        """The module's own file name (0, 2)."""
        out = ctypes.create_string_buffer(r.PATH_MAX)
        self._service("(0, 2) gave no module path", r.GROUP_MODULE, r.CMD_MODULE_PATH, ctypes.addressof(out))
        return os.fsdecode(out.value)

    def file_crc(self, path, mode=0):
        """The CRC of the whole file `path` in mode 0..7 (even: 16-bit, odd: 32-bit) (4, 125), as an unsigned int."""
        try:
            mode = operator.index(mode)
        except TypeError:
            raise TypeError("mode must be an int from 0 to 7, not %s" % type(mode).__name__) from None
        if not 0 <= mode <= 7:
            raise ValueError("mode must be 0..7, not %r" % (mode,))
        name = _text(path, "path")
        result = ctypes.c_int32(0)
        args = r.FileCrcArgs(ctypes.cast(ctypes.c_char_p(name), ctypes.c_void_p), mode, ctypes.addressof(result))
        self._service(
            "cannot checksum %s in mode %d" % (os.fsdecode(name), mode),
            r.GROUP_SERVICE,
            r.CMD_FILE_CRC,
            ctypes.addressof(args),
            path=name,
        )
        return result.value & 0xFFFFFFFF

    def des(self, buffer, key, mode=r.DES_MODE_ECB, direction=r.DES_ENCRYPT, iv=bytes(8)):
        """DES over `buffer` (0, 0x8000); returns the processed bytes, as long as the input.

        Only whole 8-byte blocks are processed, a trailing partial block comes back unchanged.  `mode` is
        DES_MODE_ECB, DES_MODE_CBC or DES_MODE_PARITY; `direction` DES_ENCRYPT or DES_DECRYPT; `key` and `iv`
        are 8 bytes.  A bytearray given as `buffer` is processed in place as well.
        """
        if mode not in _DES_MODES:
            raise ValueError("mode must be DES_MODE_ECB, DES_MODE_CBC or DES_MODE_PARITY, not %r" % (mode,))
        if direction not in _DES_DIRECTIONS:
            raise ValueError("direction must be DES_ENCRYPT or DES_DECRYPT, not %r" % (direction,))
        key = _eight_bytes(key, "key")
        iv = _eight_bytes(iv, "iv")
        data = _bytes_like(buffer, "buffer")
        if len(data) > 0x7FFFFFFF:
            raise ValueError("buffer longer than 2 GiB - 1")
        work = ctypes.create_string_buffer(data, max(len(data), 1))
        key_buf = ctypes.create_string_buffer(key, 8)
        iv_buf = ctypes.create_string_buffer(iv, 8)
        args = r.DesArgs(
            ctypes.addressof(work),
            len(data),
            ctypes.addressof(key_buf),
            ctypes.addressof(iv_buf),
            mode,
            direction,
        )
        try:
            self._service("DES failed", r.GROUP_MODULE, r.CMD_CIPHER, ctypes.addressof(args))
            out = work.raw[: len(data)]
        finally:
            ctypes.memset(key_buf, 0, 8)
            ctypes.memset(work, 0, len(work))
        if isinstance(buffer, bytearray):
            buffer[:] = out
        return out

    def tempname(self, dir, full=False):
        """A file name that does not exist yet in folder `dir` (4, 127); the file is not created.

        Bare: the nine-character name.  Full: the full path, as a host path (see host_path).
        """
        folder = _text(dir, "dir")
        out = ctypes.create_string_buffer(r.PATH_MAX)
        args = r.TempnameArgs(
            ctypes.cast(ctypes.c_char_p(folder), ctypes.c_void_p), ctypes.addressof(out), 1 if full else 0
        )
        self._service(
            "no temporary name in %s" % os.fsdecode(folder),
            r.GROUP_SERVICE,
            r.CMD_TEMPNAME,
            ctypes.addressof(args),
            path=folder,
            want_directory=True,
        )
        name = os.fsdecode(out.value)
        return host_path(name) if full else name

    def tempname_env(self, full=False):
        """The same in the folder of TMP, else TEMP (on POSIX then TMPDIR), else the current folder (4, 128)."""
        out = ctypes.create_string_buffer(r.PATH_MAX)
        args = r.TempnameEnvArgs(ctypes.addressof(out), 1 if full else 0)
        self._service("no temporary name", r.GROUP_SERVICE, r.CMD_TEMPNAME_ENV, ctypes.addressof(args))
        name = os.fsdecode(out.value)
        return host_path(name) if full else name


def _switch(field, doc):
    """A bool property over a one-byte switch of the context record."""

    def get(self):
        return bool(getattr(self.record, field))

    def put(self, on):
        setattr(self.record, field, 1 if on else 0)

    return property(get, put, doc=doc)


class DiagContextView:
    """A diagnostic context in the module's memory: `record` is the DiagContext itself."""

    def __init__(self, address):
        self.address = address
        self.record = r.DiagContext.from_address(address)

    @property
    def tag(self):
        """The last function tag entered while trace_enable is 1 ('' when none)."""
        return bytes(self.record.tag).split(b"\0", 1)[0].decode("latin-1")

    err_enable = _switch("err_enable", "1: the module records errors (it switches this off after five).")
    trace_enable = _switch("trace_enable", "1: the module writes the tag of each library function entered.")
