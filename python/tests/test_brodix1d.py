"""Tests of the Python binding against a built module.

The module is the one named by BRODIX1D_MODULE (the test command and ctest set it to the build's module).
Run from the clone:  BRODIX1D_MODULE=build/linux-x64/bin/libbrodix1d.so python3 -m unittest discover -s python/tests
"""

import ctypes
import ctypes.util
import errno
import importlib.util
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PACKAGE_ROOT = os.path.dirname(HERE)
sys.path.insert(0, PACKAGE_ROOT)

import brodix1d  # noqa: E402
from brodix1d import records  # noqa: E402

MODULE = os.environ.get("BRODIX1D_MODULE", "")
DIGITS = b"123456789"

# Check values of the eight modes over "123456789".
CHECK_VALUES = [0x31C3, 0x89A1897F, 0x906E, 0xBD06D8DA, 0x2189, 0x2DFD2D88, 0xD64E, 0xC30E5676]

# The classic DES message example: key 0123456789ABCDEF, IV 1234567890ABCDEF for CBC.
DES_KEY = bytes.fromhex("0123456789ABCDEF")
DES_IV = bytes.fromhex("1234567890ABCDEF")
DES_PLAIN = b"Now is the time for all "
DES_ECB = bytes.fromhex("3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53")
DES_CBC = bytes.fromhex("E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6")


def run_python(code, env):
    """Runs `code` in a fresh interpreter with `env`; returns (exit status, stdout + stderr)."""
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout + done.stderr


@unittest.skipUnless(MODULE, "BRODIX1D_MODULE does not name a built module")
class ModuleTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="brodix1d-py-")
        self.module = brodix1d.Module()
        self.addCleanup(self.module.close)
        self.addCleanup(shutil.rmtree, self.dir, True)

    def file(self, name, content):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(content)
        return path

    def test_file_crc_gives_the_check_value_of_every_mode(self):
        path = self.file("digits.txt", DIGITS)
        for mode, expected in enumerate(CHECK_VALUES):
            with self.subTest(mode=mode):
                self.assertEqual(self.module.file_crc(path, mode), expected)

    def test_file_crc_of_a_missing_file_raises_with_the_recorded_error_in_words(self):
        missing = os.path.join(self.dir, "missing.txt")
        with self.assertRaises(brodix1d.Brodix1dError) as caught:
            self.module.file_crc(missing, 1)
        self.assertEqual(caught.exception.errors, [("A0004:0125", 1, brodix1d.describe_error("A0004:0125", 1))])
        self.assertIn("A0004:0125 point 1 (file_crc: the file cannot be opened)", str(caught.exception))
        self.assertIn(missing, str(caught.exception))

    def test_failed_file_operations_are_oserrors_with_the_systems_reason(self):
        missing = os.path.join(self.dir, "missing.txt")
        folder = os.path.join(self.dir, "folder")
        os.mkdir(folder)
        cases = [
            (lambda: self.module.file_crc(missing), missing, errno.ENOENT, "No such file or directory"),
            (lambda: self.module.file_crc(folder), folder, errno.EISDIR, "Is a directory"),
            (lambda: self.module.tempname(missing), missing, errno.ENOENT, "No such file or directory"),
        ]
        for call, path, code, words in cases:
            with self.subTest(path=path, code=code):
                with self.assertRaises(OSError) as caught:
                    call()
                e = caught.exception
                self.assertIsInstance(e, brodix1d.Brodix1dError)
                self.assertEqual((e.errno, e.strerror, e.filename), (code, words, path))
                self.assertIn(path, str(e))
                self.assertIn(": " + words + " (A000", str(e))
                self.assertNotIn("out of memory", str(e))
                self.assertTrue(e.errors)

    def test_each_call_starts_with_an_empty_error_list_and_recording_on(self):
        missing = os.path.join(self.dir, "missing")
        for _ in range(7):  # more failures than the five slots: each call still reports its own error
            with self.assertRaises(brodix1d.Brodix1dError) as caught:
                self.module.file_crc(missing)
            self.assertEqual(len(caught.exception.errors), 1)
        self.module.context().err_enable = False
        with self.assertRaises(brodix1d.Brodix1dError) as caught:
            self.module.file_crc(missing)
        self.assertEqual([e[:2] for e in caught.exception.errors], [("A0004:0125", 1)])
        self.assertEqual(self.module.file_crc(self.file("d", DIGITS)), CHECK_VALUES[0])
        self.assertEqual(self.module.errors(), [])

    def test_bad_arguments_are_refused_before_the_module_sees_them(self):
        path = self.file("d", DIGITS)
        for call, error in [
            (lambda: self.module.file_crc(path, 8), ValueError),
            (lambda: self.module.file_crc(path, -1), ValueError),
            (lambda: self.module.file_crc(path + "\0x"), ValueError),
            (lambda: self.module.file_crc(12), TypeError),
            (lambda: self.module.des(DES_PLAIN, DES_KEY[:7]), ValueError),
            (lambda: self.module.des(DES_PLAIN, DES_KEY, iv=b"short"), ValueError),
            (lambda: self.module.des(DES_PLAIN, DES_KEY, 99), ValueError),
            (lambda: self.module.des(DES_PLAIN, DES_KEY, -1), ValueError),
            (lambda: self.module.des(DES_PLAIN, DES_KEY, brodix1d.DES_MODE_CBC, 5), ValueError),
            (lambda: self.module.des(DES_PLAIN, DES_KEY, brodix1d.DES_MODE_ECB, 2), ValueError),
            (lambda: self.module.des(DES_PLAIN, DES_KEY, brodix1d.DES_MODE_PARITY, -1), ValueError),
            (lambda: self.module.des(DES_PLAIN, "01234567"), TypeError),
            (lambda: self.module.des(DES_PLAIN, DES_KEY, iv="01234567"), TypeError),
        ]:
            with self.assertRaises(error):
                call()
        # A refused call leaves a bytearray buffer as it was.
        work = bytearray(DES_PLAIN)
        with self.assertRaises(ValueError):
            self.module.des(work, DES_KEY, 99)
        self.assertEqual(bytes(work), DES_PLAIN)

    def test_the_mode_of_file_crc_must_be_an_int(self):
        path = self.file("d", DIGITS)
        for mode in ("3", 3.0, None):
            with self.assertRaisesRegex(TypeError, r"^mode must be an int from 0 to 7, not %s$" % type(mode).__name__):
                self.module.file_crc(path, mode)

    def test_only_bytes_like_key_iv_and_data_are_taken(self):
        # bytes(8) is eight zero bytes: an int must not become a key, IV or data of zeros.
        for call in [
            lambda: self.module.des(DES_PLAIN, 8),
            lambda: self.module.des(8, DES_KEY),
            lambda: self.module.des(DES_PLAIN, DES_KEY, brodix1d.DES_MODE_CBC, iv=8),
            lambda: self.module.des(DES_PLAIN, list(DES_KEY)),
            lambda: self.module.des(list(DES_PLAIN), DES_KEY),
            lambda: self.module.des(None, DES_KEY),
            lambda: self.module.des(DES_PLAIN, DES_KEY, iv=None),
        ]:
            with self.assertRaises(TypeError):
                call()
        # Every bytes-like form gives the same answer.
        expected = self.module.des(DES_PLAIN, DES_KEY)
        self.assertEqual(self.module.des(bytearray(DES_PLAIN), memoryview(DES_KEY)), expected)
        self.assertEqual(self.module.des(memoryview(DES_PLAIN), bytearray(DES_KEY)), expected)

    def test_raw_calls_with_no_argument_fail_without_crashing(self):
        # Module.call's default arg is a null pointer: the module refuses it and records why.
        for group, command, tag, point in [
            (4, 125, "A0004:0125", 3),
            (4, 127, "A0004:0127", 8),
            (4, 128, "A0004:0128", 3),
            (0, 0x8000, "A0000:32768", 1),
            (0, 2, "A0000:0002", 1),
        ]:
            self.module._reset_context()
            result, _ = self.module.call(group, command)
            self.assertEqual(result, -1)
            self.assertEqual([e[:2] for e in self.module.errors()], [(tag, point)])

    def test_a_str_key_is_refused_with_a_clear_message(self):
        with self.assertRaises(TypeError) as caught:
            self.module.des(DES_PLAIN, "0123456789ABCDEF")
        self.assertIn("not str", str(caught.exception))
        self.assertIn("bytes.fromhex", str(caught.exception))

    def test_des_matches_the_known_answers_in_both_modes_and_directions(self):
        m = self.module
        cases = [
            (brodix1d.DES_MODE_ECB, bytes(8), DES_ECB),
            (brodix1d.DES_MODE_CBC, DES_IV, DES_CBC),
        ]
        for mode, iv, cipher in cases:
            with self.subTest(mode=mode):
                self.assertEqual(m.des(DES_PLAIN, DES_KEY, mode, brodix1d.DES_ENCRYPT, iv), cipher)
                self.assertEqual(m.des(cipher, DES_KEY, mode, brodix1d.DES_DECRYPT, iv), DES_PLAIN)

    def test_des_leaves_a_partial_block_and_works_in_place_on_a_bytearray(self):
        text = DES_PLAIN + b"tail"
        work = bytearray(text)
        out = self.module.des(work, DES_KEY)
        self.assertEqual(out, DES_ECB + b"tail")
        self.assertEqual(bytes(work), out)
        self.assertEqual(self.module.des(b"", DES_KEY), b"")
        self.assertEqual(self.module.des(b"short", DES_KEY), b"short")

    def test_tempname_names_a_file_that_does_not_exist_in_the_folder(self):
        self.file("other", b"")
        bare = self.module.tempname(self.dir)
        self.assertEqual(len(bare), 9)
        self.assertFalse(os.path.exists(os.path.join(self.dir, bare)))
        full = self.module.tempname(self.dir, full=True)
        self.assertEqual(os.path.dirname(full), os.path.realpath(self.dir))
        self.assertFalse(os.path.exists(full))
        self.assertEqual(os.listdir(self.dir), ["other"])

    def test_tempname_in_a_missing_folder_raises_with_the_tempname_error(self):
        with self.assertRaises(brodix1d.Brodix1dError) as caught:
            self.module.tempname(os.path.join(self.dir, "missing"), True)
        self.assertTrue(caught.exception.errors)
        self.assertTrue(all(tag.startswith("A000") for tag, _, _ in caught.exception.errors))
        self.assertIn("A0004:0127", [tag for tag, _, _ in caught.exception.errors])

    def test_tempname_env_uses_tmp(self):
        saved = {k: os.environ.get(k) for k in ("TMP", "TEMP")}
        self.addCleanup(lambda: [os.environ.pop(k, None) or True for k in saved])
        self.addCleanup(lambda: os.environ.update({k: v for k, v in saved.items() if v is not None}))
        os.environ["TMP"] = self.dir
        os.environ.pop("TEMP", None)
        full = self.module.tempname_env(full=True)
        self.assertEqual(os.path.dirname(full), os.path.realpath(self.dir))
        self.assertEqual(len(self.module.tempname_env()), 9)

    def test_module_path_and_info(self):
        self.assertTrue(os.path.samefile(self.module.module_path(), MODULE))
        info = self.module.info()
        self.assertEqual(info["info_words"], [1, 5, 1, 3, 1, 4, 0])
        self.assertIn(info["ctx_index"], range(5))
        self.assertEqual(self.module.context().address, info["ctx_current"])

    def test_trace_records_the_last_function_entered(self):
        path = self.file("d", DIGITS)
        ctx = self.module.context()
        ctx.record.tag = b""
        ctx.trace_enable = True
        self.module.file_crc(path, 3)
        self.assertIn(ctx.tag, brodix1d.words.FUNCTIONS)
        ctx.record.tag = b""
        ctx.trace_enable = False
        self.module.file_crc(path, 3)
        self.assertEqual(self.module.context().tag, "")
        self.assertFalse(self.module.context().trace_enable)

    def test_a_closed_module_refuses_calls(self):
        self.module.close()
        with self.assertRaises(ValueError):
            self.module.info()


@unittest.skipUnless(MODULE, "BRODIX1D_MODULE does not name a built module")
class SearchOrderTest(unittest.TestCase):
    """Where Module() finds the module: BRODIX1D_MODULE, then beside the installed package, then the system."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="brodix1d-py-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.env = {k: v for k, v in os.environ.items() if k not in ("BRODIX1D_MODULE", "LD_LIBRARY_PATH")}

    def loaded_path(self, env, package_root=PACKAGE_ROOT):
        code = "import sys; sys.path.insert(0, %r); import brodix1d; print(brodix1d.Module().module_path())"
        return run_python(code % package_root, env)

    def test_the_named_module_wins_and_a_wrong_name_fails_loudly(self):
        rc, out = self.loaded_path(dict(self.env, BRODIX1D_MODULE=MODULE))
        self.assertEqual(rc, 0, out)
        self.assertTrue(os.path.samefile(out.strip(), MODULE))
        wrong = os.path.join(self.dir, "none.so")
        rc, out = self.loaded_path(dict(self.env, BRODIX1D_MODULE=wrong))
        self.assertNotEqual(rc, 0)
        self.assertIn(wrong, out)

    def test_a_module_file_that_is_not_there_is_named_without_advice_that_does_not_apply(self):
        wrong = os.path.join(self.dir, "none.so")
        with self.assertRaises(brodix1d.Brodix1dError) as caught:
            brodix1d.Module(wrong)
        text = str(caught.exception)
        self.assertTrue(text.startswith("cannot load the module: " + wrong + " ("), text)
        self.assertNotIn("BRODIX1D_MODULE", text)  # the caller named the file
        self.assertNotIn("recorded", text)  # nothing was loaded that could record an error
        rc, out = self.loaded_path(dict(self.env, BRODIX1D_MODULE=wrong))
        self.assertNotEqual(rc, 0)
        self.assertIn("cannot load the module that BRODIX1D_MODULE names: " + wrong, out)
        self.assertNotIn("recorded", out)

    def test_a_library_that_is_not_the_module_is_refused_with_brodix1d_error(self):
        other = "kernel32.dll" if sys.platform == "win32" else ctypes.util.find_library("m") or "libm.so.6"
        with self.assertRaises(brodix1d.Brodix1dError) as caught:
            brodix1d.Module(other)
        self.assertIn("not the brodix1d module", str(caught.exception))
        rc, out = self.loaded_path(dict(self.env, BRODIX1D_MODULE=other))
        self.assertNotEqual(rc, 0)
        self.assertIn("Brodix1dError", out)
        self.assertNotIn("AttributeError", out)

    def test_an_installed_package_finds_the_module_installed_beside_it(self):
        # prefix/lib/libbrodix1d.so and prefix/lib/python3/dist-packages/brodix1d, as cmake --install lays them out
        lib = os.path.join(self.dir, "prefix", "lib")
        site = os.path.join(lib, "python3", "dist-packages")
        os.makedirs(site)
        shutil.copy(MODULE, os.path.join(lib, os.path.basename(MODULE)))
        shutil.copytree(os.path.join(PACKAGE_ROOT, "brodix1d"), os.path.join(site, "brodix1d"))
        with open(os.path.join(site, "brodix1d", "_location.py"), "w") as f:
            f.write("MODULE_FROM_PACKAGE = %r\n" % ("../../../" + os.path.basename(MODULE)))
        rc, out = self.loaded_path(self.env, site)
        self.assertEqual(rc, 0, out)
        self.assertEqual(out.strip(), os.path.join(os.path.realpath(lib), os.path.basename(MODULE)))

    @unittest.skipIf(sys.platform == "win32", "the library search path is LD_LIBRARY_PATH here")
    def test_the_source_tree_package_uses_the_library_search_path(self):
        rc, out = self.loaded_path(self.env)
        if rc == 0:  # a module installed system-wide may be found; only its absence is checked then
            self.assertFalse(os.path.samefile(out.strip(), MODULE))
        else:
            self.assertIn(brodix1d.module.MODULE_FILE, out)
            self.assertIn("BRODIX1D_MODULE", out)
        rc, out = self.loaded_path(dict(self.env, LD_LIBRARY_PATH=os.path.dirname(os.path.abspath(MODULE))))
        self.assertEqual(rc, 0, out)
        self.assertTrue(os.path.samefile(out.strip(), MODULE))


class DistributionTest(unittest.TestCase):
    """The binding as Python distributes it: its version and `pip install ./python`."""

    def test_the_version_is_the_projects(self):
        with open(os.path.join(os.path.dirname(PACKAGE_ROOT), "CMakeLists.txt")) as f:
            project = re.search(r"project\(brodix1d\s+VERSION\s+([0-9.]+)", f.read())
        self.assertIsNotNone(project)
        self.assertEqual(brodix1d.__version__, project.group(1))

    @staticmethod
    def _builds_wheels():
        """pip and a setuptools that builds wheels by itself: 70.1 or later, or an older one with `wheel`."""
        if not (importlib.util.find_spec("pip") and importlib.util.find_spec("setuptools")):
            return False
        if importlib.util.find_spec("wheel"):
            return True
        from importlib.metadata import version

        major, minor = (int(part) for part in re.findall(r"\d+", version("setuptools"))[:2])
        return (major, minor) >= (70, 1)

    @unittest.skipUnless(_builds_wheels.__func__(), "this interpreter has no pip, setuptools or wheel")
    def test_pip_installs_the_binding_offline_with_the_interpreters_setuptools(self):
        work = tempfile.mkdtemp(prefix="brodix1d-pip-")
        self.addCleanup(shutil.rmtree, work, True)
        source = os.path.join(work, "source")  # a copy: the build leaves its files beside the sources
        shutil.copytree(PACKAGE_ROOT, source, ignore=shutil.ignore_patterns("__pycache__", "tests", "_location.py"))
        target = os.path.join(work, "site")
        env = dict(os.environ, PIP_DISABLE_PIP_VERSION_CHECK="1", PIP_NO_INPUT="1")
        for name in ("PIP_TARGET", "PIP_FIND_LINKS", "PIP_INDEX_URL", "PIP_EXTRA_INDEX_URL"):
            env.pop(name, None)  # nothing but the interpreter's own packages
        done = subprocess.run(
            [sys.executable, "-m", "pip", "install", "--no-index", "--no-build-isolation", "--no-deps",
             "--target", target, source],
            env=env, capture_output=True, text=True, timeout=300, cwd=work,
        )
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        code = ("import sys; sys.path.insert(0, %r); import brodix1d, importlib.metadata as md; "
                "print(brodix1d.__file__); print(brodix1d.__version__); print(md.version('brodix1d'))" % target)
        rc, out = run_python(code, env)
        self.assertEqual(rc, 0, out)
        location, version, metadata = out.split()
        self.assertTrue(location.startswith(os.path.realpath(target)) or location.startswith(target), location)
        self.assertEqual((version, metadata), (brodix1d.__version__, brodix1d.__version__))
        self.assertFalse(os.path.exists(os.path.join(target, "brodix1d", "_location.py")))


class LayoutTest(unittest.TestCase):
    """The records' byte offsets in a 32-bit and a 64-bit process (the table of the README)."""

    LAYOUT = {
        "LibRequest": ([("group", 0, 0), ("command", 4, 4), ("arg", 8, 8)], 12, 16),
        "LibInfo": (
            [("info_words", 0, 0), ("ctx_index", 28, 28), ("unused_29", 29, 29), ("ctx_current", 32, 32),
             ("info_text", 36, 40)],
            59,
            63,
        ),
        "DesArgs": (
            [("buffer", 0, 0), ("length", 4, 8), ("key", 8, 12), ("iv", 12, 20), ("mode", 16, 28),
             ("direction", 20, 32)],
            24,
            36,
        ),
        "FileCrcArgs": ([("path", 0, 0), ("mode", 4, 8), ("result", 5, 9)], 9, 17),
        "TempnameArgs": ([("dir", 0, 0), ("out", 4, 8), ("full", 8, 16)], 9, 17),
        "TempnameEnvArgs": ([("out", 0, 0), ("full", 4, 8)], 5, 9),
    }

    def test_both_layouts(self):
        for bits, pointer, column in [(32, ctypes.c_uint32, 0), (64, ctypes.c_uint64, 1)]:
            recs = records.layouts(pointer)
            for name, (fields, size32, size64) in self.LAYOUT.items():
                record = getattr(recs, name)
                with self.subTest(bits=bits, record=name):
                    self.assertEqual(ctypes.sizeof(record), (size32, size64)[column])
                    for field, off32, off64 in fields:
                        self.assertEqual(getattr(record, field).offset, (off32, off64)[column], field)

    def test_this_process_uses_its_own_pointer_size(self):
        bits = ctypes.sizeof(ctypes.c_void_p) * 8
        expected = {32: 24, 64: 36}[bits]
        self.assertEqual(ctypes.sizeof(records.DesArgs), expected)
        self.assertEqual(ctypes.sizeof(records.DiagContext), 238)
        for field, offset in [("err_point", 21), ("err_tag", 41), ("err_used", 146), ("err_count", 151),
                              ("err_enable", 236), ("trace_enable", 237)]:
            self.assertEqual(getattr(records.DiagContext, field).offset, offset, field)


class HostPathTest(unittest.TestCase):
    @unittest.skipIf(sys.platform == "win32", "Windows paths are shown as they are")
    def test_drive_paths_become_host_paths_by_the_drive_table(self):
        saved = os.environ.get("BRODIX1D_DRIVES")
        self.addCleanup(lambda: os.environ.update(BRODIX1D_DRIVES=saved) if saved is not None
                        else os.environ.pop("BRODIX1D_DRIVES", None))
        os.environ["BRODIX1D_DRIVES"] = "D=/mnt/data/;E=/srv;E=/other;F=relative"
        for given, expected in [
            ("C:\\tmp\\TMX0a.kq3", "/tmp/TMX0a.kq3"),
            ("C:\\", "/"),
            ("d:\\reports\\x", "/mnt/data/reports/x"),
            ("E:\\a", "/other/a"),
            ("F:\\a", "F:\\a"),
            ("G:\\a", "G:\\a"),
            ("/already/host", "/already/host"),
        ]:
            with self.subTest(given=given):
                self.assertEqual(brodix1d.host_path(given), expected)


if __name__ == "__main__":
    unittest.main()
