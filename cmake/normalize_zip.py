#!/usr/bin/env python3
"""normalize_zip.py ZIP [EPOCH]: rewrites ZIP in place so that its bytes depend on its contents alone.

Entries are sorted by name and keep their contents; each gets the time EPOCH (seconds since 1970, UTC; the zip
format's earliest time, 1980, when it is earlier or not given), the mode 0755 for folders and programs and 0644
for every other file, Unix as the system that made it, and no extra fields (no owner, no second time stamp).
"""
import os
import sys
import time
import zipfile

ZIP_EPOCH = 315532800  # 1980-01-01 00:00:00 UTC


def main(argv):
    if len(argv) not in (2, 3):
        sys.exit("usage: normalize_zip.py ZIP [EPOCH]")
    path = argv[1]
    epoch = int(argv[2]) if len(argv) == 3 and argv[2] else ZIP_EPOCH
    date_time = time.gmtime(max(epoch, ZIP_EPOCH))[:6]
    with zipfile.ZipFile(path) as source:
        entries = sorted(((info, b"" if info.is_dir() else source.read(info)) for info in source.infolist()),
                         key=lambda entry: entry[0].filename)
    scratch = path + ".normalizing"
    with zipfile.ZipFile(scratch, "w") as out:
        for info, data in entries:
            entry = zipfile.ZipInfo(info.filename, date_time)
            entry.create_system = 3
            if info.is_dir():
                entry.external_attr = (0o40755 << 16) | 0x10  # with the folder bit of MS-DOS
                entry.compress_type = zipfile.ZIP_STORED
            else:
                executable = (info.external_attr >> 16) & 0o111
                entry.external_attr = (0o100755 if executable else 0o100644) << 16
                entry.compress_type = zipfile.ZIP_DEFLATED
            out.writestr(entry, data, compresslevel=9)
    os.replace(scratch, path)


if __name__ == "__main__":
    main(sys.argv)
