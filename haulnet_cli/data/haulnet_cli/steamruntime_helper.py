#!/usr/bin/env python3
"""Starts the programs that run beside the game, then the game, and stops them afterwards.

haulnet-cli runs this script (inside the Steam Linux Runtime container when Proton uses it)
with these options, and after "--" the Proton command that starts the game:

    steamruntime_helper.py [--early-executable EXE] [--early-wait-before-start SECONDS]
                           [--executable EXE]... [--wait-before-start SECONDS] [-v | -vv]
                           -- PYTHON PROTON run GAME [ARGUMENTS...]

The early executables (the Discord bridge) start first; after their wait the executables
(the configured extra programs) start; after their wait the game starts. Every one of them is a
Windows program, started through the same Proton: the words of the command up to and including
"run", followed by the program. When the game has ended, whatever is still running is stopped
and the script ends with the game's exit status.
"""

import os
import signal
import subprocess
import sys
import time


def fail(message):
    sys.stderr.write("steamruntime_helper: " + message + "\n")
    sys.exit(2)


def parse(argv):
    options = {"early": [], "early_wait": 0.0, "programs": [], "wait": 0.0, "verbose": 0}
    if "--" not in argv:
        fail("the command to run must follow \"--\"")
    split = argv.index("--")
    words, command = argv[:split], argv[split + 1:]
    if not command:
        fail("no command follows \"--\"")
    i = 0
    while i < len(words):
        word = words[i]
        if word in ("-v", "-vv"):
            options["verbose"] = len(word) - 1
            i += 1
            continue
        if i + 1 >= len(words):
            fail("option " + word + " needs a value")
        value = words[i + 1]
        if word == "--early-executable":
            options["early"].append(value)
        elif word == "--executable":
            options["programs"].append(value)
        elif word in ("--early-wait-before-start", "--wait-before-start"):
            try:
                seconds = max(float(value), 0.0)
            except ValueError:
                fail("option " + word + " needs a number of seconds, not " + repr(value))
            options["early_wait" if word.startswith("--early") else "wait"] = seconds
        else:
            fail("unknown option " + word)
        i += 2
    return options, command


def runner_of(command):
    """The words that run a Windows program: the command up to and including "run"."""
    if "run" in command:
        return command[:command.index("run") + 1]
    return command[:1]


def start(words, verbose):
    if verbose:
        sys.stdout.write("steamruntime_helper: starting " + " ".join(words) + "\n")
        sys.stdout.flush()
    try:
        return subprocess.Popen(words)
    except OSError as error:
        fail("cannot start " + words[0] + ": " + error.strerror)


def stop(processes):
    for process in processes:
        if process.poll() is None:
            process.terminate()
    deadline = time.monotonic() + 5
    for process in processes:
        try:
            process.wait(max(deadline - time.monotonic(), 0))
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main(argv):
    options, command = parse(argv)
    runner = runner_of(command)
    beside = []
    game = None
    # A stop request for us is one for everything we started.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    try:
        for program in options["early"]:
            beside.append(start(runner + [program], options["verbose"]))
        if options["early"]:
            time.sleep(options["early_wait"])
        for program in options["programs"]:
            beside.append(start(runner + [program], options["verbose"]))
        time.sleep(options["wait"])
        game = start(command, options["verbose"])
        return game.wait()
    finally:
        stop(beside + ([game] if game is not None else []))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
