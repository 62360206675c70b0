#!/usr/bin/python3
"""Writes a zip archive of one folder that depends only on the files' names and contents.

Usage: deterministic_zip.py OUTPUT.zip FOLDER

The archive holds FOLDER's base name as its one top folder. Members are sorted by name, every entry
carries the time of SOURCE_DATE_EPOCH (required; UTC) and fixed Unix modes (0755 for folders and for
files the owner may execute, 0644 for other files), and no owner, extra fields or comment. Anything but
plain files and folders (a symbolic link, a device) is refused, so nothing is left out unnoticed.
"""

import os
import stat
import sys
import time
import zipfile

# The zip format's clock starts in 1980; an earlier epoch cannot be written.
ZIP_EARLIEST = (1980, 1, 1, 0, 0, 0)


def fail(message):
    print(f"deterministic_zip.py: {message}", file=sys.stderr)
    sys.exit(1)


def entry_time():
    epoch_text = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch_text is None or not epoch_text.isdigit():
        fail("SOURCE_DATE_EPOCH must be set to the seconds since 1970 of the release's commit")
    stamp = time.gmtime(int(epoch_text))[:6]
    return max(stamp, ZIP_EARLIEST)


def collect(folder):
    """Returns (member name, path, is folder) for the folder itself and everything under it."""
    top = os.path.basename(os.path.normpath(folder))
    members = [(top + "/", folder, True)]
    for parent, dirs, files in os.walk(folder):
        relative = os.path.relpath(parent, folder)
        prefix = top + "/" if relative == "." else f"{top}/{relative}/"
        for name in dirs + files:
            path = os.path.join(parent, name)
            mode = os.lstat(path).st_mode
            if stat.S_ISDIR(mode):
                members.append((prefix + name + "/", path, True))
            elif stat.S_ISREG(mode):
                members.append((prefix + name, path, False))
            else:
                fail(f"{path}: neither a plain file nor a folder")
    return sorted(members)


def write_zip(output, folder):
    date_time = entry_time()
    temporary = output + ".part"
    with zipfile.ZipFile(temporary, "w") as archive:
        for name, path, is_folder in collect(folder):
            info = zipfile.ZipInfo(name, date_time)
            info.create_system = 3  # Unix, so that the modes below are read back
            if is_folder:
                info.external_attr = (stat.S_IFDIR | 0o755) << 16 | 0x10  # 0x10: the MS-DOS folder flag
                archive.writestr(info, b"")
                continue
            executable = os.stat(path).st_mode & stat.S_IXUSR
            info.external_attr = (stat.S_IFREG | (0o755 if executable else 0o644)) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as source:
                archive.writestr(info, source.read(), compresslevel=9)
    os.replace(temporary, output)


def main():
    if len(sys.argv) != 3:
        fail("usage: deterministic_zip.py OUTPUT.zip FOLDER")
    output, folder = sys.argv[1], sys.argv[2]
    if not os.path.isdir(folder):
        fail(f"{folder}: no such folder")
    write_zip(output, folder)


if __name__ == "__main__":
    main()
