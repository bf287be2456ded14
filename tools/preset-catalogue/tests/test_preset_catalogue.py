"""What velquin-preset-catalogue prints and exits with when the catalogue cannot be used, and with pack
names that try to leave the presets root. Run as: test_preset_catalogue.py <velquin-preset-catalogue>."""
import contextlib
import fcntl
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

TOOL = None
PRODUCT = "Redero TESSARIN-Q"
FS_IOC_GETFLAGS = 0x80086601
FS_IOC_SETFLAGS = 0x40086602
FS_IMMUTABLE_FL = 0x10


def run(*args):
    result = subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout + result.stderr


def set_immutable(path, on):
    """Root ignores permissions: an immutable folder is read-only for it too."""
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        flags = struct.unpack("i", fcntl.ioctl(fd, FS_IOC_GETFLAGS, struct.pack("i", 0)))[0]
        flags = flags | FS_IMMUTABLE_FL if on else flags & ~FS_IMMUTABLE_FL
        fcntl.ioctl(fd, FS_IOC_SETFLAGS, struct.pack("i", flags))
        return True
    except OSError:
        return False
    finally:
        os.close(fd)


@contextlib.contextmanager
def read_only(path):
    os.chmod(path, 0o555)
    applied = set_immutable(path, True) or os.geteuid() != 0
    try:
        yield applied
    finally:
        set_immutable(path, False)
        os.chmod(path, 0o755)


@contextlib.contextmanager
def locked_by_another_writer(database):
    """A writer that keeps the file locked for longer than a statement waits."""
    connection = sqlite3.connect(database, isolation_level=None, timeout=0)
    connection.execute("BEGIN IMMEDIATE")
    connection.execute("INSERT INTO Status (name, value, timestamp) VALUES ('Other', '1', '0')")
    try:
        yield
    finally:
        connection.execute("ROLLBACK")
        connection.close()


class CatalogueTool(unittest.TestCase):
    def setUp(self):
        self.top = tempfile.mkdtemp(prefix="velquin-catalogue-")
        self.root = os.path.join(self.top, "Presets")
        self.database = os.path.join(self.root, "db.db3")
        code, output = run("write", self.root, "3")
        self.assertEqual(code, 0, output)
        code, output = run("scan", self.root)
        self.assertEqual(code, 0, output)
        self.assertIn("\n3 presets in the catalogue\n", "\n" + output)

    def tearDown(self):
        set_immutable(self.root, False)
        shutil.rmtree(self.top, ignore_errors=True)

    def test_failures_are_said_and_exit_non_zero(self):
        def foreign_schema():
            for suffix in ("", "-wal", "-shm"):
                with contextlib.suppress(FileNotFoundError):
                    os.remove(self.database + suffix)
            with sqlite3.connect(self.database) as connection:
                connection.execute("CREATE TABLE Preset_Id (id INTEGER, title TEXT)")
                connection.execute("PRAGMA user_version = 31")
            return contextlib.nullcontext(True)

        cases = [
            # (case, set-up, command, exit code, what the output says)
            ("foreign schema", foreign_schema, "scan", 1, "holds tables this version does not know"),
            ("foreign schema", foreign_schema, "save", 1, "holds tables this version does not know"),
            ("read-only folder", lambda: read_only(self.root), "scan", 1,
             "cannot be written (unable to open database file): is its folder read-only?"),
            ("locked by another writer", lambda: locked_by_another_writer(self.database), "scan", 75,
             "another instance holds the update"),
        ]
        for index, (name, setup, command, expected_code, expected_text) in enumerate(cases):
            with self.subTest(case=name, command=command):
                if index > 0:
                    self.tearDown()
                    self.setUp()
                with setup() as applied:
                    if applied is False:
                        self.skipTest("the folder cannot be made read-only here")
                    args = [command, self.root] + (["2", "X"] if command == "save" else [])
                    code, output = run(*args)
                self.assertEqual(code, expected_code, output)
                self.assertIn(expected_text, output)
                self.assertNotRegex(output, r"(^|\s)0 presets")

    def test_pack_names_that_climb_out_are_refused(self):
        hostile = ["../outside", "..", ".", "a/b", "/tmp/absolute", "..\\\\x", ""]
        for pack in hostile:
            for command in (["write", self.root, "2", pack], ["save", self.root, "2", pack]):
                with self.subTest(command=command[0], pack=pack):
                    before = sorted(os.listdir(self.top))
                    code, output = run(*command)
                    if command[0] == "save" and pack in ("..", ".", ""):
                        # "Saved " + the label is itself a plain name: nothing climbs out.
                        self.assertEqual(code, 0, output)
                    else:
                        self.assertEqual(code, 1, output)
                        self.assertIn("is not a plain file name", output)
                    self.assertEqual(sorted(os.listdir(self.top)), before)
                    self.assertFalse(os.path.exists("/tmp/absolute"))
        with sqlite3.connect(self.database) as connection:
            paths = [row[0] for row in connection.execute("SELECT file_path FROM Preset_Id")]
        inside = os.path.realpath(os.path.join(self.root, PRODUCT)) + os.sep
        self.assertTrue(all(path.startswith(inside) for path in paths), paths)


if __name__ == "__main__":
    TOOL = sys.argv.pop(1)
    unittest.main()
