#!/usr/bin/env python3
"""Compiles sources and headers one by one (syntax only) to find what a unity batch hides.

In a unity build a source that uses a name without including its header still compiles when an earlier
source of its batch included it; another batch size (another preset) or one file added to the target then
breaks the build. This script compiles each file alone with the flags of the build's compilation database.

  check_includes.py --build-dir build/ci --all            every source and header of src/, tests/ and bench/
  check_includes.py --build-dir build/ci --since REV      the files changed since REV (working tree included)
  check_includes.py --build-dir build/ci --since-marker   the files changed since the last checked state:
                                                          the commit in .ci/includes-checked, or the state
                                                          of the last passing run in this build directory
                                                          (<build-dir>/includes-checked), whichever leaves
                                                          fewer files
  --write-marker (with --all or --since-marker): record HEAD in .ci/includes-checked when every file passed.

Every passing --since-marker or --all run records the state it checked (HEAD, or a commit object of the
working tree when that differs) in the build directory, so the next run there checks only what changed since.

A header whose own source includes it first is checked through that source.

Every refused file is printed with its first errors; the exit code is 1 when any file failed.
"""

import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MARKER = ROOT / ".ci" / "includes-checked"
# The state of the last passing run, kept by the check itself in the build directory.
LOCAL_BASE_NAME = "includes-checked"
CHECKED_DIRS = ("src", "tests", "bench")
SOURCE_SUFFIXES = (".cpp", ".cc")
HEADER_SUFFIXES = (".h",)


def syntax_only_command(command, directory):
    """The database's command for one file, turned into a syntax-only run without input or output."""
    args = shlex.split(command)
    out = []
    skip = False
    i = 0
    while i < len(args):
        arg = args[i]
        i += 1
        if skip:
            skip = False
            continue
        if arg in ("-o", "-c"):
            skip = arg == "-o"
            continue
        # A precompiled header would supply what the file forgot to include.
        if arg == "-Xclang" and i + 2 < len(args) and args[i] in ("-include-pch", "-include") \
                and args[i + 1] == "-Xclang" and "cmake_pch" in args[i + 2]:
            i += 3
            continue
        if arg == "-Winvalid-pch":
            continue
        out.append(arg)
    # The last argument was the input file.
    return out[:-1], directory


def load_database(build_dir):
    """Maps each checked source to (arguments without input, directory)."""
    entries = json.loads((build_dir / "compile_commands.json").read_text())
    by_source = {}
    for entry in entries:
        file = Path(entry["file"])
        command = entry.get("command") or shlex.join(entry["arguments"])
        base = syntax_only_command(command, entry["directory"])
        if "/Unity/unity_" in str(file):
            for included in re.findall(r'#include "([^"]+)"', file.read_text()):
                by_source[Path(included).resolve()] = base
        elif not str(file).startswith(str(build_dir.resolve())):
            by_source[file.resolve()] = base
    return by_source


def command_for_header(header, by_source):
    """The flags of a source near the header: same folder first, then its parents."""
    by_dir = {}
    for source, base in by_source.items():
        by_dir.setdefault(source.parent, base)
    folder = header.parent
    while folder != ROOT and folder != folder.parent:
        if folder in by_dir:
            return by_dir[folder]
        folder = folder.parent
    return None


def all_files():
    files = []
    for top in CHECKED_DIRS:
        for path in sorted((ROOT / top).rglob("*")):
            if path.suffix in SOURCE_SUFFIXES + HEADER_SUFFIXES and path.is_file():
                files.append(path.resolve())
    return files


def changed_files(revision):
    names = subprocess.run(["git", "diff", "--name-only", revision, "--"], cwd=ROOT, check=True,
                           capture_output=True, text=True).stdout.split()
    files = []
    for name in names:
        path = (ROOT / name).resolve()
        if (name.split("/")[0] in CHECKED_DIRS and path.suffix in SOURCE_SUFFIXES + HEADER_SUFFIXES
                and path.is_file()):
            files.append(path)
    return files


def revision_known(revision):
    return subprocess.run(["git", "cat-file", "-e", revision + "^{commit}"], cwd=ROOT,
                          capture_output=True).returncode == 0


def checked_state():
    """The revision of what a run checks: HEAD, or a commit of the working tree when it differs (not a ref)."""
    tree = subprocess.run(["git", "stash", "create"], cwd=ROOT, check=True, capture_output=True,
                          text=True).stdout.strip()
    if tree:
        return tree
    return subprocess.run(["git", "rev-parse", "HEAD"], cwd=ROOT, check=True, capture_output=True,
                          text=True).stdout.strip()


def read_revision(path):
    return path.read_text().strip() if path.exists() else ""


def files_since_last_check(local_base):
    """The files changed since the checked state that leaves fewest (any state a run passed on will do), and
    whether there was one: without it, what passes is not a checked state."""
    candidates = [("%s" % MARKER.relative_to(ROOT), read_revision(MARKER)),
                  (str(local_base), read_revision(local_base))]
    best = None
    for where, revision in candidates:
        if revision and revision_known(revision):
            files = changed_files(revision)
            if best is None or len(files) < len(best[2]):
                best = (where, revision, files)
    if best is None:
        # A clone without either: the last commit's files are what can still be checked cheaply.
        print("check_includes: no checked state known (%s, %s); checking the last commit's files"
              % (candidates[0][0], candidates[1][0]))
        return changed_files("HEAD~1" if revision_known("HEAD~1") else "HEAD"), False
    print("check_includes: %d files changed since %s (%s)" % (len(best[2]), best[1][:12], best[0]))
    return best[2], True


def through_own_source(header):
    """The source beside a header that includes it first: compiling that source alone checks the header."""
    source = header.with_suffix(".cpp")
    if not source.is_file():
        return None
    first = re.search(r'^#include\s+"([^"]+)"', source.read_text(errors="ignore"), re.M)
    if first and str(header).endswith("/" + first.group(1)):
        return source
    return None


def with_headers_through_sources(files):
    checked = []
    for path in files:
        own = through_own_source(path) if path.suffix in HEADER_SUFFIXES else None
        checked.append(own or path)
    return sorted(set(checked))


def check_one(path, by_source, stub_dir):
    if path.suffix in HEADER_SUFFIXES:
        base = command_for_header(path, by_source)
        if base is None:
            return path, None, "no compile flags for its folder"
        stub = Path(stub_dir) / (re.sub(r"[^A-Za-z0-9]", "_", str(path.relative_to(ROOT))) + ".cpp")
        stub.write_text('#include "%s"\n' % path)
        target = stub
    else:
        base = by_source.get(path)
        if base is None:
            return path, None, "not in this build"
        target = path
    args, directory = base
    result = subprocess.run(args + ["-fsyntax-only", str(target)], cwd=directory, capture_output=True,
                            text=True)
    return path, result.returncode == 0, result.stderr


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build-dir", default=str(ROOT / "build" / "ci"))
    which = parser.add_mutually_exclusive_group(required=True)
    which.add_argument("--all", action="store_true")
    which.add_argument("--since")
    which.add_argument("--since-marker", action="store_true")
    parser.add_argument("--write-marker", action="store_true")
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    options = parser.parse_args()

    build_dir = Path(options.build_dir).resolve()
    local_base = build_dir / LOCAL_BASE_NAME
    by_source = load_database(build_dir)
    # Taken before the files are read: what changes while they compile is checked again next time.
    state = checked_state()
    whole = True
    if options.all:
        files = all_files()
    elif options.since:
        files = changed_files(options.since)
    else:
        files, whole = files_since_last_check(local_base)

    files = with_headers_through_sources(files)
    failed = []
    skipped = []
    with tempfile.TemporaryDirectory() as stub_dir, ThreadPoolExecutor(max(1, options.jobs)) as pool:
        for path, ok, output in pool.map(lambda p: check_one(p, by_source, stub_dir), files):
            if ok is None:
                skipped.append((path, output))
            elif not ok:
                failed.append((path, output))
    for path, output in failed:
        print("%s: does not compile on its own (a missing include?)" % path.relative_to(ROOT))
        print("\n".join(output.splitlines()[:12]))
    for path, why in skipped:
        if path.suffix in SOURCE_SUFFIXES:
            print("check_includes: skipped %s (%s)" % (path.relative_to(ROOT), why))
    print("check_includes: %d files compiled alone, %d refused" % (len(files) - len(skipped), len(failed)))
    if failed:
        return 1
    if not options.since and whole:
        local_base.write_text(state + "\n")
    if options.write_marker and not options.since and whole:
        head = subprocess.run(["git", "rev-parse", "HEAD"], cwd=ROOT, check=True, capture_output=True,
                              text=True).stdout.strip()
        MARKER.write_text(head + "\n")
        print("check_includes: %s recorded in %s" % (head, MARKER.relative_to(ROOT)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
