#!/usr/bin/env python3
"""Writes src/core/kitchen/intake/escpos_code_pages.cpp: the upper halves of the ESC t n character tables.

Each table is read from Python's own codec of that code page, so no character is typed by hand. Where the
printers' form of a page differs from Python's codec, the difference is listed in OVERRIDES:

- PC857 as printers and senders use it (IBM's form with the euro sign) has € at 0xD5, which Python leaves
  undefined.
- Katakana (ESC t 1) has the half-width katakana of JIS X 0201 at 0xA1 to 0xDF; its other upper bytes are
  printer graphics without a fixed Unicode character, so they read as U+FFFD.

Run it again after changing PAGES: python3 scripts/gen_escpos_code_pages.py
"""

from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
OUT = ROOT / "src/core/kitchen/intake/escpos_code_pages.cpp"

# (ESC t n, name in the printers' table, Python codec or None)
PAGES = [
    (0, "PC437 (USA, standard Europe)", "cp437"),
    (1, "Katakana", None),
    (2, "PC850 (multilingual)", "cp850"),
    (3, "PC860 (Portuguese)", "cp860"),
    (4, "PC863 (Canadian French)", "cp863"),
    (5, "PC865 (Nordic)", "cp865"),
    (13, "PC857 (Turkish)", "cp857"),
    (14, "PC737 (Greek)", "cp737"),
    (15, "ISO 8859-7 (Greek, with the euro sign at 0xA4)", "iso8859_7"),
    (16, "WPC1252 (Windows Latin 1)", "cp1252"),
    (17, "PC866 (Cyrillic)", "cp866"),
    (18, "PC852 (Latin 2)", "cp852"),
    (19, "PC858 (multilingual with the euro sign)", "cp858"),
    (32, "PC720 (Arabic)", "cp720"),
    (34, "PC855 (Cyrillic)", "cp855"),
    (35, "PC861 (Icelandic)", "cp861"),
    (36, "PC862 (Hebrew)", "cp862"),
    (38, "PC869 (Greek)", "cp869"),
    (39, "ISO 8859-2 (Latin 2)", "iso8859_2"),
    (40, "ISO 8859-15 (Latin 9)", "iso8859_15"),
    (44, "PC1125 (Ukrainian)", "cp1125"),
    (45, "WPC1250 (Windows Latin 2)", "cp1250"),
    (46, "WPC1251 (Windows Cyrillic)", "cp1251"),
    (47, "WPC1253 (Windows Greek)", "cp1253"),
    (48, "WPC1254 (Windows Turkish)", "cp1254"),
    (49, "WPC1255 (Windows Hebrew)", "cp1255"),
    (50, "WPC1256 (Windows Arabic)", "cp1256"),
    (51, "WPC1257 (Windows Baltic)", "cp1257"),
    (52, "WPC1258 (Windows Vietnamese)", "cp1258"),
    (53, "KZ-1048 (Kazakh)", "kz1048"),
]

OVERRIDES = {
    13: {0xD5: 0x20AC},
    1: {byte: 0xFF61 + byte - 0xA1 for byte in range(0xA1, 0xE0)},
}

REPLACEMENT = 0xFFFD


def upper_half(table, codec):
    chars = []
    for byte in range(0x80, 0x100):
        code = REPLACEMENT
        if codec:
            try:
                text = bytes([byte]).decode(codec)
                if len(text) == 1:
                    code = ord(text)
            except UnicodeDecodeError:
                pass
        chars.append(OVERRIDES.get(table, {}).get(byte, code))
    return chars


def main():
    names = ", ".join(f"{name.split(' (')[0]} ({table})" for table, name, _ in PAGES)
    out = [
        "// Written by scripts/gen_escpos_code_pages.py from Python's codecs; change the script, not this file.",
        '#include "core/kitchen/intake/escpos_code_pages.h"',
        "",
        "#include <array>",
        "",
        "namespace venquil {",
        "",
        "namespace escpos_code_pages_detail {",
        "",
        "struct CodePage {",
        "    int table;",
        "    std::array<char16_t, 128> upper; // bytes 0x80 to 0xFF; U+FFFD where the page has no character",
        "};",
        "",
        "// The character tables of ESC t n, upper halves only (the lower half is ASCII).",
        "constexpr CodePage kCodePages[] = {",
    ]
    for table, name, codec in PAGES:
        chars = upper_half(table, codec)
        out.append(f"    // ESC t {table}: {name}")
        out.append(f"    {{{table},")
        out.append("     {")
        for row in range(0, 128, 12):
            out.append("         " + ", ".join(f"0x{c:04X}" for c in chars[row:row + 12]) + ",")
        out.append("     }},")
    out += [
        "};",
        "",
        "} // namespace escpos_code_pages_detail",
        "",
        "bool escposKnownCodePage(int table) {",
        "    for (const auto& page : escpos_code_pages_detail::kCodePages)",
        "        if (page.table == table)",
        "            return true;",
        "    return false;",
        "}",
        "",
        "char16_t escposCodePageChar(int table, unsigned char byte) {",
        "    if (byte < 0x80)",
        "        return byte;",
        "    for (const auto& page : escpos_code_pages_detail::kCodePages)",
        "        if (page.table == table)",
        "            return page.upper[byte - 0x80];",
        "    return byte; // Latin-1",
        "}",
        "",
        "} // namespace venquil",
        "",
    ]
    OUT.write_text("\n".join(out))
    print(f"{OUT.relative_to(ROOT)}: {len(PAGES)} tables: {names}")


if __name__ == "__main__":
    main()
