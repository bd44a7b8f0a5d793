#!/usr/bin/env python3
"""zip-toplevel.py ZIP FOLDER: puts every entry of the archive ZIP under the
one folder FOLDER/, in place, keeping each entry's order, bytes, time,
compression and file mode; the folder gets an entry of its own, with the
time of the first entry."""
import os
import sys
import zipfile


def main(path: str, folder: str) -> int:
    if not folder or "/" in folder or "\\" in folder:
        print(f"zip-toplevel: not a folder name: {folder!r}", file=sys.stderr)
        return 2
    prefix = folder + "/"
    temporary = path + ".toplevel"
    with zipfile.ZipFile(path) as source:
        entries = source.infolist()
        if not entries:
            print(f"zip-toplevel: {path} is empty", file=sys.stderr)
            return 1
        if all(e.filename.startswith(prefix) for e in entries):
            print(f"zip-toplevel: {path} is already in {prefix}", file=sys.stderr)
            return 1
        with zipfile.ZipFile(temporary, "w") as target:
            top = zipfile.ZipInfo(prefix, date_time=entries[0].date_time)
            top.create_system = 3  # Unix: the mode below holds
            top.external_attr = (0o40755 << 16) | 0x10  # a folder, and MS-DOS's folder bit
            target.writestr(top, b"")
            for entry in entries:
                moved = zipfile.ZipInfo(prefix + entry.filename, date_time=entry.date_time)
                moved.create_system = entry.create_system
                moved.external_attr = entry.external_attr
                moved.compress_type = entry.compress_type
                target.writestr(moved, source.read(entry))
    os.replace(temporary, path)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print("usage: zip-toplevel.py ZIP FOLDER", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(sys.argv[1], sys.argv[2]))
