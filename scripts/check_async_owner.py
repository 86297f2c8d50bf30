#!/usr/bin/env python3
"""Refuses asynchronous work that can outlive its owner (see core/runtime/owner_guard.h).

  check_async_owner.py [--fix] [root]

Refused, with file and line:
  - an await in a member coroutine, or in a coroutine lambda that captures `this`, that is not written
    `co_await guard(<owner>, …)`: `this` for a QObject, the class's `AsyncLifetime` member otherwise;
  - a worker job (a lambda handed to `run`, `runJob` or `QtConcurrent::run`) that captures `this` or
    captures everything by reference.
  - a call awaited inside a guard (`co_await guard(this, load(QString(x)))`): GCC 12 frees the call's
    temporaries twice around the suspension; name the task first (`auto loading = load(x);
    co_await guard(this, loading);`). An `OwnedPause(…)` is no call of a coroutine and may stand there.
  - a local of a member coroutine made over a member of the owner (`Mark mark(_inFlight, id)`) whose class
    holds a reference and has a destructor: the coroutine may end after its owner, and the destructor would
    reach into the ended owner; share the state instead (core/runtime/shared_mark.h).
An await that may stay unguarded says why on its line: `// unguarded: <reason>`.

With --fix the awaits are rewritten in place (and a class that is not a QObject gets its `_lifetime`
member); worker jobs are left to be mended by hand.
"""

import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h")


_BLANKED = {}


def blank_out(text):
    """The text with comments, string and character literals replaced by spaces (same offsets); a header
    asked about for every class it declares is blanked once."""
    blanked = _BLANKED.get(text)
    if blanked is None:
        blanked = _BLANKED[text] = _blank_out(text)
    return blanked


def _blank_out(text):
    out = list(text)
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            for k in range(i, j):
                out[k] = " "
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            for k in range(i, j):
                if out[k] != "\n":
                    out[k] = " "
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            for k in range(i + 1, end):
                if out[k] != "\n":
                    out[k] = " "
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isdigit())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            for k in range(i + 1, min(j, n)):
                out[k] = " "
            i = j + 1
        else:
            i += 1
    return "".join(out)


def matching(code, open_index):
    """Index of the bracket closing the one at open_index."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    stack = [pairs[code[open_index]]]
    i = open_index + 1
    while i < len(code) and stack:
        c = code[i]
        if c in pairs:
            stack.append(pairs[c])
        elif c in ")]}":
            stack.pop()
        i += 1
    return i - 1


def line_of(text, index):
    return text.count("\n", 0, index) + 1


CLASS_RE = re.compile(r"\b(class|struct)\s+(?:[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*)\s*(?:final\s*)?(:(?!:)[^{;()]*)?\{")


REFERENCE_MEMBER_RE = re.compile(r"[\w>]\s*&\s*_\w+\s*;")
# The classes that hold a reference and touch what it names when they end.
REFERENCE_MARKS = set()


def collect_classes(files):
    """name -> [(is_qobject, path, body open, body close)] of the classes defined in the sources."""
    classes = {}
    REFERENCE_MARKS.clear()
    for path in files:
        text = open(path, encoding="utf-8").read()
        code = blank_out(text)
        for m in CLASS_RE.finditer(code):
            open_brace = m.end() - 1
            close = matching(code, open_brace)
            body = code[open_brace:close]
            qobject = "Q_OBJECT" in body
            if REFERENCE_MEMBER_RE.search(body) and re.search(r"~" + m.group(2) + r"\s*\(", body):
                REFERENCE_MARKS.add(m.group(2))
            classes.setdefault(m.group(2), []).append((qobject, path, open_brace, close))
    return classes


STATIC_CACHE = {}


def is_static(classes, cls, method):
    """Whether the class declares the method static."""
    key = (cls, method)
    if key not in STATIC_CACHE:
        found = False
        for _, path, lo, hi in classes.get(cls, []):
            code = blank_out(open(path, encoding="utf-8").read())[lo:hi]
            for m in re.finditer(r"(?:^|[;{}:])\s*(static\b[^;{}]*?)\b" + re.escape(method) + r"\s*\(", code):
                found = True
        STATIC_CACHE[key] = found
    return STATIC_CACHE[key]


MEMBER_CORO_RE = re.compile(
    r"^(?:QCoro::)?Task<(?:[^;{}()]|\([^;{}]*\))*>\s+(?:[A-Za-z_]\w*::)*?([A-Za-z_]\w*)::(~?[A-Za-z_]\w*)\s*\(", re.M
)
LAMBDA_CORO_RE = re.compile(r"\[([^\[\]]*)\]\s*\(")
AWAIT_RE = re.compile(r"\bco_await\b")
# A local made over a member: `const Mark mark(_set, id);`.
MEMBER_LOCAL_RE = re.compile(r"(?:^|[;{}])\s*(?:const\s+)?([A-Z]\w*)\s+\w+\s*[({]\s*\*?_\w+", re.M)
# A worker job: a lambda that takes a database (it runs on that database's worker) or one handed to
# QtConcurrent::run.
JOB_RE = re.compile(
    r"\[([^\[\]]*)\]\s*(?:mutable\s*)?\(\s*(?:const\s+)?(?:AppDatabase|HubDatabase)\s*&|QtConcurrent::run\s*\(\s*(?:[\w:&*]+\s*,\s*)?\[([^\[\]]*)\]"
)


def body_after(code, paren_open):
    """For a definition whose parameter list opens at paren_open: the (open, close) of its body, or None."""
    close_paren = matching(code, paren_open)
    i = close_paren + 1
    # Skip qualifiers, a trailing return type and a member-initialiser-free signature up to the body.
    while i < len(code):
        c = code[i]
        if c == "{":
            return i, matching(code, i)
        if c in ";=":
            return None
        if c == "(":
            i = matching(code, i) + 1
            continue
        i += 1
    return None


def captures_this(captures):
    parts = [p.strip() for p in captures.split(",")]
    return "this" in parts or "&" in parts


def lambda_bodies(code, start, end):
    """Coroutine lambdas in code[start:end]: (open, close, captures)."""
    found = []
    for m in LAMBDA_CORO_RE.finditer(code, start, end):
        before = code[: m.start()].rstrip()
        if before and (before[-1].isalnum() or before[-1] in "_)]"):
            continue  # a subscript or an attribute, not a lambda
        paren = m.end() - 1
        body = body_after(code, paren)
        if not body or body[1] > end:
            continue
        head = code[matching(code, paren) + 1 : body[0]]
        if "Task" not in head:
            continue
        found.append((body[0], body[1], m.group(1)))
    return found


def await_operand_end(code, start):
    """End of the expression that follows `co_await` at start."""
    depth = 0
    i = start
    while i < len(code):
        c = code[i]
        if c in "([{":
            depth += 1
        elif c in ")]}":
            if depth == 0:
                return i
            depth -= 1
        elif c in ";," and depth == 0:
            return i
        i += 1
    return i


TAIL_RETURN_RE = re.compile(r"\s*co_return\s*(?:(?!_)[A-Za-z][\w:]*|\{\}|)\s*;")


def is_tail(code, await_index, stop, body_end):
    """Whether an await is a coroutine's last step: `co_return co_await x;`, or followed by a bare
    `co_return`, a return of a local or a literal, or the end of the body."""
    if re.search(r"\bco_return\s*$", code[max(0, await_index - 40) : await_index]):
        return True
    if stop >= len(code) or code[stop] != ";":
        return False
    rest = stop + 1
    if TAIL_RETURN_RE.match(code, rest):
        return True
    while rest < len(code) and code[rest].isspace():
        rest += 1
    return rest == body_end


def scan_file(path, text, classes):
    """(problems, edits): problems as (line, message); edits as (start, end, replacement)."""
    code = blank_out(text)
    lines = text.split("\n")
    problems, edits, owners_needed = [], [], set()

    def unguarded_allowed(index):
        line = lines[line_of(text, index) - 1]
        return "// unguarded:" in line

    def check_awaits(start, end, owner, skip_ranges, where):
        # A signal await of the owner itself ends with the owner as well, with its own "gone" answer
        # (services/runtime/signal_or_gone.h): it needs no guard.
        own_signals = set(re.findall(r"\bauto\s+(\w+)\s*=\s*signal(?:Value)?OrGone\(\s*this\s*,", code[start:end]))
        for m in AWAIT_RE.finditer(code, start, end):
            if any(a <= m.start() < b for a, b in skip_ranges):
                continue
            operand = m.end()
            while operand < len(code) and code[operand].isspace():
                operand += 1
            wrapped = re.match(r"guard\(\s*this\s*,\s*(\w+)\s*\)", code[operand:])
            if wrapped and wrapped.group(1) in own_signals:
                edits.append((operand, operand + wrapped.end(), wrapped.group(1)))
                continue
            # The last step: nothing of the owner is touched after it, so the coroutine may end normally.
            stop = await_operand_end(code, operand)
            if is_tail(code, m.start(), stop, end):
                guarded = re.match(r"guard\(\s*(?:this|_lifetime)\s*,\s*", code[operand:stop])
                if guarded:
                    inner_close = matching(code, operand + len("guard"))
                    edits.append((operand, inner_close + 1, text[operand + guarded.end() : inner_close]))
                continue
            name = re.match(r"(\w+)\s*[;)]", code[operand:])
            own_signal = re.match(r"signal(?:Value)?OrGone\(\s*this\s*,", code[operand:]) or (
                name and name.group(1) in own_signals
            )
            if code.startswith("guard(", operand) or own_signal or unguarded_allowed(m.start()):
                continue
            stop = await_operand_end(code, operand)
            expr = text[operand:stop].rstrip()
            problems.append((line_of(text, m.start()), f"unguarded await in {where}: co_await {' '.join(expr.split())[:60]}"))
            if owner:
                edits.append((operand, operand + len(expr), f"guard({owner}, {expr})"))

    # Member coroutines.
    handled = []
    for m in MEMBER_CORO_RE.finditer(code):
        cls, method = m.group(1), m.group(2)
        body = body_after(code, m.end() - 1)
        if not body:
            continue
        entries = classes.get(cls)
        if not entries or is_static(classes, cls, method):
            continue
        is_qobject = entries[0][0]
        owner = "this" if is_qobject else "_lifetime"
        if not is_qobject:
            owners_needed.add(cls)
        skip = []
        for lo, hi, captures in lambda_bodies(code, body[0] + 1, body[1]):
            if not captures_this(captures):
                skip.append((lo, hi))
        check_awaits(body[0], body[1], owner, skip, f"{cls}::{method}")
        for local in MEMBER_LOCAL_RE.finditer(code, body[0], body[1]):
            if local.group(1) in REFERENCE_MARKS:
                problems.append((line_of(text, local.start(1)),
                                 f"{cls}::{method}: the local {local.group(1)} holds a member by reference and "
                                 "ends with the coroutine, maybe after its owner (share the state: "
                                 "core/runtime/shared_mark.h)"))
        handled.append(body)

    # Coroutine lambdas that capture `this` outside member coroutines (e.g. in a plain member function).
    for lo, hi, captures in lambda_bodies(code, 0, len(code)):
        if any(a <= lo < b for a, b in handled) or "this" not in [p.strip() for p in captures.split(",")]:
            continue
        enclosing = None
        for mm in re.finditer(r"\b([A-Za-z_]\w*)::~?[A-Za-z_]\w*\s*\(", code[:lo]):
            enclosing = mm.group(1)
        entries = classes.get(enclosing) if enclosing else None
        owner = None
        if entries:
            owner = "this" if entries[0][0] else "_lifetime"
            if not entries[0][0]:
                owners_needed.add(enclosing)
        check_awaits(lo, hi, owner, [], "a coroutine lambda that captures this")

    # Worker jobs.
    if "/core/database/" not in path.replace(os.sep, "/"):
        for m in JOB_RE.finditer(code):
            parts = [p.strip() for p in (m.group(1) if m.group(1) is not None else m.group(2)).split(",")]
            if "this" in parts or "&" in parts:
                problems.append((line_of(text, m.start()), "a worker job captures this (capture the values it needs)"))
    return problems, edits, owners_needed


GUARDED_AWAIT_RE = re.compile(r"\bco_await\s+guard\(")


def calls_awaited_in_guards(text):
    """The lines of `co_await guard(owner, <a call>)`: the guarded operand must be a named local."""
    code = blank_out(text)
    lines = []
    for m in GUARDED_AWAIT_RE.finditer(code):
        close = matching(code, m.end() - 1)
        comma = code.find(",", m.end(), close)
        if comma < 0:
            continue
        operand = code[comma + 1 : close].strip()
        if re.fullmatch(r"[A-Za-z_]\w*", operand) or operand.startswith("OwnedPause("):
            continue
        if "(" in operand:
            lines.append(line_of(text, m.start()))
    return lines


def add_lifetime(path, close, text):
    # The member goes last in the class, under a private section of its own.
    insert = "\nprivate:\n    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).\n    AsyncLifetime _lifetime;\n"
    text = text[:close].rstrip() + "\n" + insert + text[close:]
    if '#include "core/runtime/owner_guard.h"' not in text:
        first = re.search(r'^#include .*$', text, re.M)
        pos = first.start() if first else 0
        text = text[:pos] + '#include "core/runtime/owner_guard.h"\n' + text[pos:]
    return text


def main(argv):
    fix = "--fix" in argv
    args = [a for a in argv if not a.startswith("--")]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    files = []
    for base, _, names in os.walk(root):
        files += [os.path.join(base, n) for n in sorted(names) if n.endswith(SOURCE_SUFFIXES)]
    files.sort()
    classes = collect_classes(files)
    failures = 0
    lifetimes = set()
    for path in files:
        if path.endswith("owner_guard.h"):
            continue
        text = open(path, encoding="utf-8").read()
        if "co_await" not in text and "run" not in text:
            continue
        problems, edits, owners = scan_file(path, text, classes)
        problems += [(line, "a call awaited inside a guard (name the task first)")
                     for line in calls_awaited_in_guards(text)]
        if fix:
            lifetimes |= owners
        if fix and edits:
            for start, end, replacement in sorted(edits, reverse=True):
                text = text[:start] + replacement + text[end:]
            if '#include "core/runtime/owner_guard.h"' not in text:
                first = re.search(r'^#include .*$', text, re.M)
                pos = first.end() + 1 if first else 0
                text = text[:pos] + '#include "core/runtime/owner_guard.h"\n' + text[pos:]
            open(path, "w", encoding="utf-8").write(text)
            problems = [p for p in problems if p[1].startswith(("a worker job", "a call awaited"))]
        for line, message in problems:
            print(f"{os.path.relpath(path)}:{line}: {message}")
            failures += 1
    if fix:
        for cls in sorted(lifetimes):
            for _, header, _, close in sorted(classes[cls], key=lambda e: not e[1].endswith(".h"))[:1]:
                text = open(header, encoding="utf-8").read()
                code = blank_out(text)
                # Find the class again (offsets moved if another class of the header was changed).
                m = re.search(r"\b(?:class|struct)\s+(?:[A-Z_]+_EXPORT\s+)?" + cls + r"\s*(?:final\s*)?(?::[^{;()]*)?\{", code)
                if not m:
                    continue
                close = matching(code, m.end() - 1)
                if "_lifetime" in code[m.end() : close]:
                    continue
                open(header, "w", encoding="utf-8").write(add_lifetime(header, close, text))
    if failures and not fix:
        print("Asynchronous work must not outlive its owner: see core/runtime/owner_guard.h.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
