#!/usr/bin/env python3
"""Refuses a continuation attached to a future (`.then(`, `.onFailed(`, `.onCanceled(`) in src/.

  check_future_then.py [root]        # exit 1 on a finding
  check_future_then.py --self-test   # checks the checker on small trees of its own

On Qt 6.4 a continuation that one thread attaches to a future another thread is finishing at that moment
can run twice (the second run starts a moved-from promise and crashes); `onFailed()` and `onCanceled()`
attach through the same code as `then()` and race the same way. Results cross threads by a queued
call (OwnerPost) or shared state the job tells itself (OnceReply, BoundedJob); a coroutine's `co_await` on
a future is safe (a watcher on the awaiting thread).

A `.then(`, `.onFailed(` or `.onCanceled(` (or through `->`) in C++ code under src/ (comments and string
literals left out) is refused unless
scripts/then_allow.txt lists it as `path:line-text-fragment  # why it is safe there` (the fragment is
matched against the line, so the entry follows the line when other lines move). An entry without a reason
or that matches no line is refused as well.
"""

import os
import re
import sys
import tempfile

ALLOW_FILE = os.path.join("scripts", "then_allow.txt")
THEN = re.compile(r"(?:\.|->)\s*(then|onFailed|onCanceled)\s*\(")
LITERAL_OR_COMMENT = re.compile(
    r"//[^\n]*|/\*.*?\*/|R\"([^()\\\s]{0,16})\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'",
    re.S)
SOURCE = (".cpp", ".h", ".hpp", ".cc")


def blank(text):
    """The text with comments and string and character literals replaced by spaces (lines kept)."""
    return LITERAL_OR_COMMENT.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def read_allow(root):
    """(entries, problems): entries as (path, fragment); problems for lines without a reason."""
    entries, problems = [], []
    path = os.path.join(root, ALLOW_FILE)
    if not os.path.exists(path):
        return entries, problems
    with open(path, encoding="utf-8") as handle:
        for number, line in enumerate(handle, 1):
            text = line.strip()
            if not text or text.startswith("#"):
                continue
            entry, _, reason = text.partition("#")
            where, _, fragment = entry.strip().partition(":")
            if not reason.strip() or not fragment.strip():
                problems.append("%s:%d: an entry needs `path:fragment  # reason`" % (ALLOW_FILE, number))
                continue
            entries.append((where.strip(), fragment.strip()))
    return entries, problems


def findings(root):
    entries, problems = read_allow(root)
    used = set()
    for folder, _, files in os.walk(os.path.join(root, "src")):
        for name in sorted(files):
            if not name.endswith(SOURCE):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, root)
            with open(path, encoding="utf-8", errors="replace") as handle:
                original = handle.read()
            lines = original.split("\n")
            for number, code in enumerate(blank(original).split("\n"), 1):
                found = THEN.search(code)
                if not found:
                    continue
                allowed = [e for e in entries if e[0] == relative and e[1] in lines[number - 1]]
                if allowed:
                    used.update(allowed)
                    continue
                problems.append("%s:%d: a continuation attached with %s(); hand the result over by a queued "
                                "call or shared state (or list it in %s with why it is safe)"
                                % (relative, number, found.group(1), ALLOW_FILE))
    for entry in entries:
        if entry not in used:
            problems.append("%s: `%s:%s` matches no continuation in src/ any more" % (ALLOW_FILE, entry[0], entry[1]))
    return problems


def self_test():
    cases = [
        # (files, allow list, number of findings)
        ({"src/a.cpp": "auto f = g().then([](int v) { return v; });\n"}, "", 1),
        ({"src/a.cpp": "auto f = p->then(QtFuture::Launch::Sync, h);\n"}, "", 1),
        ({"src/a.cpp": "future\n    .onFailed([](const std::exception&) {})\n    .onFailed([] {});\n"}, "", 2),
        ({"src/a.h": "f.onCanceled(this, [] {});\np->onCanceled([] {});\n"}, "", 2),
        ({"src/a.cpp": "void onFailed(int);\nmodel.actionFailed(x);\n// .onFailed(x)\n"}, "", 0),
        ({"src/a.cpp": "// a comment about .then(x)\nauto s = \"x.then(y)\";\nthenable(1);\n"}, "", 0),
        ({"src/a.cpp": "auto f = g().then(h); // ready future\n"}, "src/a.cpp:g().then(h)  # made ready here\n", 0),
        ({"src/a.cpp": "auto f = g().then(h);\n"}, "src/a.cpp:g().then(h)\n", 2),
        ({"src/a.cpp": "int x;\n"}, "src/a.cpp:g().then(h)  # gone\n", 1),
    ]
    failed = 0
    for index, (files, allow, expected) in enumerate(cases):
        with tempfile.TemporaryDirectory() as root:
            for relative, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, relative)), exist_ok=True)
                with open(os.path.join(root, relative), "w", encoding="utf-8") as handle:
                    handle.write(text)
            os.makedirs(os.path.join(root, "scripts"), exist_ok=True)
            with open(os.path.join(root, ALLOW_FILE), "w", encoding="utf-8") as handle:
                handle.write(allow)
            got = findings(root)
            if len(got) != expected:
                failed += 1
                print("case %d: expected %d findings, got %s" % (index, expected, got))
    print("self-test: %s" % ("failed" if failed else "passed"))
    return 1 if failed else 0


def main(argv):
    if "--self-test" in argv:
        return self_test()
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = findings(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
