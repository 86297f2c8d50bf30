#!/usr/bin/env python3
"""Refuses a collaborator that only the tests hand over.

  check_test_only_ports.py [root]        # exit 1 on a finding
  check_test_only_ports.py --self-test   # checks the checker on small trees of its own

A port is a function declared in a header under src/ whose name starts with a verb that hands something
over (set, attach, wire, install, inject, provide, use, bind, register, connect) and that takes a
collaborator: a callback, a pointer, a smart pointer, or a type named for its role (…Ports, …Hooks,
…Client, …Service, …Factory, …Picker, …Asker, …). Setters of a Q_PROPERTY are the screens' and left out.

Refused:
  - a port that code under tests/ calls while nothing under src/ (C++, QML or JavaScript) does: the
    running program never hands it over, so its collaborator stays empty there;
  - a name in scripts/unwired_allow.txt (the seams that exist for tests only, one a line as
    `name  # reason`) without a reason, or that src/ calls after all, or that is no longer a port
    the tests call: the list says only what is true.

A call is a use of the name that is not its own declaration or definition: `x.name(`, `p->name(`, a
plain `name(` in an expression, `&Class::name`. Calls are matched by name, so two classes with a port of
the same name count as one.
"""

import os
import re
import sys
import tempfile

VERBS = ("set", "attach", "wire", "install", "inject", "provide", "use", "bind", "register", "connect")
ROLE_WORDS = ("Port", "Ports", "Hook", "Hooks", "Callbacks", "Client", "Service", "Store", "Repository",
              "Factory", "Provider", "Picker", "Chooser", "Asker", "Speler", "Notifier", "Pusher", "Sender",
              "Source", "Runtime", "Gate", "Transport", "Adapter", "Spooler", "Relay", "Database", "Backfill",
              "Override", "Step")
CALL_KEYWORDS = {"return", "co_return", "co_await", "co_yield", "else", "case", "throw", "do", "new",
                 "delete", "sizeof"}
ALLOW_FILE = os.path.join("scripts", "unwired_allow.txt")

PORT_NAME = re.compile(r"^(?:%s)[A-Z]\w*$" % "|".join(VERBS))
DECLARATION = re.compile(r"\b((?:%s)[A-Z]\w*)\s*\(" % "|".join(VERBS))
PROPERTY_WRITE = re.compile(r"Q_PROPERTY\([^)]*\bWRITE\s+(\w+)")


LITERAL_OR_COMMENT = re.compile(
    r"//[^\n]*|/\*.*?\*/|R\"([^()\\\s]{0,16})\(.*?\)\1\"|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'",
    re.S)


def blank(text):
    """The text with comments and string and character literals replaced by spaces (lines kept)."""
    return LITERAL_OR_COMMENT.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def parameters_at(text, open_paren):
    """The text between the parenthesis at `open_paren` and its partner; none when unbalanced."""
    depth = 0
    for j in range(open_paren, len(text)):
        if text[j] == "(":
            depth += 1
        elif text[j] == ")":
            depth -= 1
            if depth == 0:
                return text[open_paren + 1:j]
    return None


def hands_a_collaborator(params):
    if not params.strip():
        return False
    if re.search(r"std::function|_ptr\s*<|QPointer\s*<|\*", params):
        return True
    for word in re.findall(r"[A-Za-z_]\w*", params):
        if any(word.endswith(role) for role in ROLE_WORDS) and word[0].isupper():
            return True
    return False


def source_files(top, suffixes):
    for base, dirs, names in os.walk(top):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(suffixes):
                yield os.path.join(base, name)


def read(path):
    with open(path, encoding="utf-8", errors="replace") as handle:
        return handle.read()


def declared_ports(src):
    """Port name → the first header that declares it."""
    ports, written = {}, set()
    for path in source_files(src, (".h", ".hpp")):
        raw = read(path)
        written.update(PROPERTY_WRITE.findall(raw))
        text = blank(raw)
        for match in DECLARATION.finditer(text):
            name = match.group(1)
            if is_call(text, match.start(1)):
                continue
            params = parameters_at(text, match.end() - 1)
            if params is not None and hands_a_collaborator(params):
                ports.setdefault(name, path)
    for name in written:
        ports.pop(name, None)
    return ports


def follows_a_type(head):
    """Whether the text before a name ends in a type, as in a declaration or definition."""
    head = head.rstrip()
    match = re.search(r"[\w>]+$|[*&]+$", head)
    if match is None:
        return False  # after ( , = { } ; ! ? : and the like: an expression
    token = match.group(0)
    if token in CALL_KEYWORDS:
        return False
    if token[0] in "*&":
        # `Foo* name(` and `Foo& name(` declare; `a && name(` and `a * name(` compute.
        return match.start() > 0 and (head[match.start() - 1].isalnum() or head[match.start() - 1] in "_>")
    return True


def is_call(text, start):
    """Whether the name at `start` is used there rather than declared or defined."""
    before = text[max(0, start - 300):start].rstrip()  # enough for a qualified name and its type
    if before.endswith(".") or before.endswith("->"):
        return True
    if before.endswith("::"):
        qualifier = re.search(r"(&\s*)?([\w:<>]*\w)\s*::$", before)
        if qualifier and qualifier.group(1):
            return True  # &Class::name
        head = before[:qualifier.start()] if qualifier else before[:-2]
        return not follows_a_type(head)  # `void Class::name(` defines; `x = Class::name(` calls
    return not follows_a_type(before)


def called_names(top, suffixes):
    """Name → files under `top` that use it as a call."""
    calls = {}
    for path in source_files(top, suffixes):
        text = blank(read(path))
        for match in re.finditer(r"\b((?:%s)[A-Z]\w*)\b" % "|".join(VERBS), text):
            name = match.group(1)
            after = text[match.end():match.end() + 40].lstrip()
            before = text[max(0, match.start() - 300):match.start()].rstrip()
            member_pointer = before.endswith("::") and re.search(r"&\s*[\w:<>]+::$", before)
            if not (after.startswith("(") or member_pointer):
                continue
            if path.endswith((".qml", ".js")) or is_call(text, match.start()):
                calls.setdefault(name, set()).add(path)
    return calls


def allow_list(root):
    """Name → reason (empty when none is given), and the line of each entry."""
    entries, lines = {}, {}
    path = os.path.join(root, ALLOW_FILE)
    if not os.path.exists(path):
        return entries, lines
    for number, line in enumerate(read(path).splitlines(), 1):
        name, _, reason = line.partition("#")
        name = name.strip()
        if name:
            entries[name] = reason.strip()
            lines[name] = number
    return entries, lines


def findings(root):
    src, tests = os.path.join(root, "src"), os.path.join(root, "tests")
    ports = declared_ports(src)
    in_src = called_names(src, (".h", ".hpp", ".cpp", ".qml", ".js"))
    in_tests = called_names(tests, (".h", ".hpp", ".cpp", ".cc", ".qml", ".js"))
    allowed, lines = allow_list(root)
    out = []
    for name in sorted(ports):
        if name in in_tests and name not in in_src and name not in allowed:
            callers = sorted(os.path.relpath(p, root) for p in in_tests[name])
            out.append(f"{os.path.relpath(ports[name], root)}: {name} is handed over only in tests "
                       f"({callers[0]}{f' and {len(callers) - 1} more' if len(callers) > 1 else ''}): "
                       f"call it where the program builds its owner, or list it in {ALLOW_FILE} with the "
                       f"reason it is a seam for tests")
    for name in sorted(allowed):
        where = f"{ALLOW_FILE}:{lines[name]}"
        if not PORT_NAME.match(name):
            out.append(f"{where}: {name} is not a port name")
        elif not allowed[name]:
            out.append(f"{where}: {name} is listed without its reason")
        elif name in in_src:
            callers = sorted(os.path.relpath(p, root) for p in in_src[name])
            out.append(f"{where}: {name} is handed over in src ({callers[0]}); take it off the list")
        elif name not in ports or name not in in_tests:
            out.append(f"{where}: {name} is no longer a port the tests hand over; take it off the list")
    return out


def self_test():
    """Small trees with a known answer each; true when every one gives it."""
    header = ("class Page {\npublic:\n    // Tests put their own.\n    void setAsker(std::function<bool()> asker);\n"
              "    void setWidth(int width);\n    Q_PROPERTY(QObject* model READ model WRITE setModel)\n"
              "    void setModel(QObject* model);\n};\n")
    cases = [
        ("only tests", {"src/page.h": header, "tests/page_test.cpp": "page.setAsker([] { return true; });\n"},
         "", ["setAsker is handed over only in tests"]),
        ("wired", {"src/page.h": header, "src/page.cpp": "void Page::setAsker(std::function<bool()> a) {}\n"
                                                         "void build(Page& p) { p.setAsker(nullptr); }\n",
                   "tests/page_test.cpp": "page.setAsker([] { return true; });\n"}, "", []),
        ("definition only", {"src/page.h": header,
                             "src/page.cpp": "void Page::setAsker(std::function<bool()> a) { _a = a; }\n",
                             "tests/page_test.cpp": "page->setAsker(nullptr);\n"},
         "", ["setAsker is handed over only in tests"]),
        ("a call in a comment or a text", {"src/page.h": header,
                                           "src/page.cpp": "// p.setAsker(x);\nauto t = \"p.setAsker(x)\";\n",
                                           "tests/page_test.cpp": "page.setAsker({});\n"},
         "", ["setAsker is handed over only in tests"]),
        ("a free function", {"src/hook.h": "void setHook(const Db& d, std::function<void()> hook);\n",
                             "src/use.cpp": "void f() {\n    setHook(db, {});\n}\n",
                             "tests/hook_test.cpp": "setHook(db, [] {});\n"}, "", []),
        ("a member pointer", {"src/page.h": header,
                              "src/wire.cpp": "QObject::connect(a, &S::changed, &page, &Page::setAsker);\n",
                              "tests/page_test.cpp": "page.setAsker({});\n"}, "", []),
        ("a returned call", {"src/page.h": header,
                             "src/wire.cpp": "auto f(Page& p) {\n    return p.setAsker({});\n}\n",
                             "tests/page_test.cpp": "page.setAsker({});\n"}, "", []),
        ("QML", {"src/page.h": header, "src/Page.qml": "onClicked: page.setAsker(null)\n",
                 "tests/page_test.cpp": "page.setAsker({});\n"}, "", []),
        ("plain values and property setters", {"src/page.h": header,
                                               "tests/page_test.cpp": "page.setWidth(3); page.setModel(m);\n"},
         "", []),
        ("listed", {"src/page.h": header, "tests/page_test.cpp": "page.setAsker({});\n"},
         "setAsker  # the dialog asks the operator when unset\n", []),
        ("listed without a reason", {"src/page.h": header, "tests/page_test.cpp": "page.setAsker({});\n"},
         "setAsker\n", ["setAsker is listed without its reason"]),
        ("listed but wired", {"src/page.h": header, "src/page.cpp": "void f(Page& p) { p.setAsker({}); }\n",
                              "tests/page_test.cpp": "page.setAsker({});\n"},
         "setAsker  # old\n", ["setAsker is handed over in src"]),
        ("listed but gone", {"src/page.h": header}, "setAsker  # old\n",
         ["setAsker is no longer a port the tests hand over"]),
    ]
    good = True
    for title, files, allowed, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for relative, text in files.items():
                path = os.path.join(root, relative)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as handle:
                    handle.write(text)
            os.makedirs(os.path.join(root, "scripts"), exist_ok=True)
            if allowed:
                with open(os.path.join(root, ALLOW_FILE), "w", encoding="utf-8") as handle:
                    handle.write(allowed)
            found = findings(root)
            ok = len(found) == len(expected) and all(any(e in f for f in found) for e in expected)
            if not ok:
                good = False
                print(f"self-test '{title}': expected {expected}, found {found}")
    return good


def main(argv):
    if argv[1:] == ["--self-test"]:
        return 0 if self_test() else 1
    root = os.path.abspath(argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    found = findings(root)
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} port(s) handed over only in tests or wrongly listed", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
