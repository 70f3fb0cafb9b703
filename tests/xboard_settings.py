#!/usr/bin/env python3
"""Keeps the user's XBoard settings safe from the tests that start XBoard.

XBoard reads and rewrites the settings file ~/.xboardrc of the real user,
found in the password database whatever HOME says. "record" keeps a copy of
the file (or notes that there is none) before those tests; "compare" fails
after them if the file is not the same byte for byte, and then puts the
user's own file back, keeping what it found beside the copy.

Usage: xboard_settings.py record|compare FOLDER
"""
import os
import pwd
import shutil
import sys


def settings_file():
    return os.path.join(pwd.getpwuid(os.getuid()).pw_dir, ".xboardrc")


def main(argv):
    if len(argv) != 3 or argv[1] not in ("record", "compare"):
        sys.stderr.write(__doc__)
        return 2
    mode, folder = argv[1], os.path.abspath(argv[2])
    path = settings_file()
    kept, absent, found = (os.path.join(folder, name) for name in ("xboardrc.before", "xboardrc.absent",
                                                                    "xboardrc.after"))
    if mode == "record":
        os.makedirs(folder, exist_ok=True)
        for stale in (kept, absent, found):
            if os.path.exists(stale):
                os.remove(stale)
        if os.path.exists(path):
            shutil.copyfile(path, kept)
            print("%s: %d bytes kept in %s" % (path, os.path.getsize(path), kept))
        else:
            open(absent, "w").close()
            print("%s: none" % path)
        return 0

    if os.path.exists(kept):
        before = open(kept, "rb").read()
    elif os.path.exists(absent):
        before = None
    else:
        print("no record of %s in %s: the record test did not run" % (path, folder))
        return 1
    after = open(path, "rb").read() if os.path.exists(path) else None
    if after == before:
        print("%s: as it was (%s)" % (path, "none" if before is None else "%d bytes" % len(before)))
        return 0
    if after is not None:
        shutil.copyfile(path, found)
    if before is None:
        os.remove(path)
        print("FAIL: the tests left %s behind, where there was none (moved to %s)" % (path, found))
    else:
        shutil.copyfile(kept, path)
        print("FAIL: the tests %s %s; the user's own file is put back (%s)" % (
            "removed" if after is None else "changed", path,
            "nothing found" if after is None else "what they left is in " + found))
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
