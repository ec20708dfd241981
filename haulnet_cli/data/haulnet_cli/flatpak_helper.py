#!/usr/bin/env python3
"""Runs a command inside the sandbox of Flatpak Steam.

haulnet-cli starts it as "flatpak run --command=python3 --filesystem=... com.valvesoftware.Steam
flatpak_helper.py COMMAND..."; inside the sandbox it replaces itself with COMMAND (the Steam
Runtime helper and its arguments), so the command's exit status is Flatpak's.
"""

import os
import sys


def main(argv):
    if not argv:
        sys.stderr.write("flatpak_helper: no command to run\n")
        return 2
    try:
        os.execvp(argv[0], argv)
    except OSError as error:
        sys.stderr.write("flatpak_helper: cannot start " + argv[0] + ": " + error.strerror + "\n")
        return 127


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
