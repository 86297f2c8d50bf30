#include "core/kitchen/intake/escpos_text_ticket_parser.h"

#include "core/kitchen/intake/escpos_code_pages.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>

namespace venquil {

namespace escpos_text_ticket_detail {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;
constexpr char kFs = 0x1C;
constexpr char kDle = 0x10;

unsigned char byteAt(const QByteArray& bytes, qsizetype i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes.at(i)) : 0;
}

// A two-byte little-endian length at `i` (0 past the end).
qsizetype lengthAt(const QByteArray& bytes, qsizetype i) {
    return byteAt(bytes, i) + 256 * static_cast<qsizetype>(byteAt(bytes, i + 1));
}

// The byte after the next NUL from `from` (the end when there is none).
qsizetype pastNul(const QByteArray& bytes, qsizetype from) {
    const qsizetype nul = bytes.indexOf('\0', from);
    return nul < 0 ? bytes.size() : nul + 1;
}

// Where a command that tills do not send in the lengths known here ends: its command byte and one argument,
// unless that byte starts another command or ends a line (then it was no argument).
qsizetype pastUnknown(const QByteArray& bytes, qsizetype commandAt) {
    const unsigned char argument = byteAt(bytes, commandAt + 1);
    const bool startsSomething = commandAt + 1 >= bytes.size() || argument == 0x1B || argument == 0x1D ||
                                 argument == 0x1C || argument == 0x10 || argument == '\n' || argument == '\r';
    return startsSomething ? commandAt + 1 : commandAt + 2;
}

// Where the ESC command whose command byte is at `c` ends. Lengths as printers take them: fixed arguments,
// images and codes by their length fields, tab stops up to their NUL.
qsizetype pastEsc(const QByteArray& bytes, qsizetype c) {
    const char command = bytes.at(c);
    switch (command) {
    case '@':
    case '2':
    case '4':
    case '5':
    case '<':
    case 'i':
    case 'm':
    case 'L':
    case 'S':
    case '\x0C':
    case 'v':
        return c + 1;
    case ' ':
    case '!':
    case '%':
    case '-':
    case '3':
    case '=':
    case '?':
    case 'E':
    case 'G':
    case 'J':
    case 'M':
    case 'R':
    case 'T':
    case 'U':
    case 'V':
    case 'a':
    case 'd':
    case 'e':
    case 'r':
    case 't':
    case '{':
    case 'u':
        return c + 2;
    case '$':
    case '\\':
    case 'c':
    case 'B':
        return c + 3;
    case 'p':
        return c + 4;
    case 'W':
        return c + 9;
    case 'D':
        return pastNul(bytes, c + 1);
    case '*': { // ESC * m nL nH d…: n columns of 1 (m 0, 1) or 3 (m 32, 33) bytes
        const unsigned char mode = byteAt(bytes, c + 1);
        const qsizetype columns = lengthAt(bytes, c + 2);
        return c + 4 + columns * (mode >= 32 ? 3 : 1);
    }
    case '(': // ESC ( fn pL pH …
        return c + 4 + lengthAt(bytes, c + 2);
    case 'Z': // ESC Z v n k dL dH d…: a two-dimensional code
        return c + 6 + lengthAt(bytes, c + 4);
    case '&': { // ESC & y c1 c2 [x d1…d(y×x)]…: characters of one's own
        const int height = byteAt(bytes, c + 1);
        const int first = byteAt(bytes, c + 2);
        const int last = byteAt(bytes, c + 3);
        qsizetype at = c + 4;
        for (int code = first; code <= last && at < bytes.size(); ++code)
            at += 1 + static_cast<qsizetype>(height) * byteAt(bytes, at);
        return at;
    }
    default:
        return pastUnknown(bytes, c);
    }
}

qsizetype pastGs(const QByteArray& bytes, qsizetype c) {
    const char command = bytes.at(c);
    switch (command) {
    case ':':
        return c + 1;
    case '!':
    case 'B':
    case 'H':
    case 'a':
    case 'f':
    case 'h':
    case 'w':
    case 'b':
    case 'I':
    case 'r':
    case 'j':
    case 'T':
    case '/':
    case 'E':
        return c + 2;
    case 'L':
    case 'W':
    case '$':
    case '\\':
    case 'P':
        return c + 3;
    case '^':
        return c + 4;
    case 'V': { // GS V m [n]: n only after the cut modes that feed first
        const unsigned char mode = byteAt(bytes, c + 1);
        const bool feeds = mode == 65 || mode == 66 || mode == 97 || mode == 98 || mode == 103 || mode == 104;
        return c + (feeds ? 3 : 2);
    }
    case '(': // GS ( fn pL pH …: QR codes, graphics, settings
        return c + 4 + lengthAt(bytes, c + 2);
    case '8': { // GS 8 L p1 p2 p3 p4 …: graphics with a four-byte length
        const qsizetype length = byteAt(bytes, c + 2) + (static_cast<qsizetype>(byteAt(bytes, c + 3)) << 8) +
                                 (static_cast<qsizetype>(byteAt(bytes, c + 4)) << 16) +
                                 (static_cast<qsizetype>(byteAt(bytes, c + 5)) << 24);
        return c + 6 + length;
    }
    case 'v':   // GS v 0 m xL xH yL yH d…: a raster image of x bytes by y rows
    case 'Q': { // GS Q 0 m xL xH yL yH d…: the same, variable size
        const qsizetype width = lengthAt(bytes, c + 3);
        const qsizetype height = lengthAt(bytes, c + 5);
        return c + 7 + width * height;
    }
    case '*': // GS * x y d…: a downloaded image of x × y × 8 bytes
        return c + 3 + static_cast<qsizetype>(byteAt(bytes, c + 1)) * byteAt(bytes, c + 2) * 8;
    case 'k': { // GS k m d… NUL (m 0 to 6) or GS k m n d1…dn (m 65 and up): a barcode
        const unsigned char mode = byteAt(bytes, c + 1);
        if (mode <= 6)
            return pastNul(bytes, c + 2);
        return c + 3 + byteAt(bytes, c + 2);
    }
    default:
        return pastUnknown(bytes, c);
    }
}

qsizetype pastFs(const QByteArray& bytes, qsizetype c) {
    const char command = bytes.at(c);
    switch (command) {
    case '&':
    case '.':
        return c + 1;
    case '!':
    case '-':
    case 'C':
    case 'W':
        return c + 2;
    case 'S':
    case 'p':
    case '?':
        return c + 3;
    case '2': // FS 2 c1 c2 d1…d72: a character of one's own
        return c + 75;
    case '(': // FS ( fn pL pH …
        return c + 4 + lengthAt(bytes, c + 2);
    case 'q': { // FS q n [xL xH yL yH d1…d(x×y×8)]…: images kept in the printer
        const int count = byteAt(bytes, c + 1);
        qsizetype at = c + 2;
        for (int image = 0; image < count && at < bytes.size(); ++image)
            at += 4 + lengthAt(bytes, at) * lengthAt(bytes, at + 2) * 8;
        return at;
    }
    default:
        return pastUnknown(bytes, c);
    }
}

// DLE EOT n and DLE ENQ n (status), DLE DC4 fn a b (real-time pulse and clear); 0 when it is none of them.
qsizetype pastDle(const QByteArray& bytes, qsizetype c) {
    switch (byteAt(bytes, c)) {
    case 0x04:
    case 0x05:
        return c + 2;
    case 0x14:
        return c + 4;
    default:
        return 0;
    }
}

QRegularExpression exact(const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern));
}
QRegularExpression anyCase(const char* pattern) {
    return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::CaseInsensitiveOption);
}

// The line rules. Every pattern runs in time linear in the line: a whitespace run is taken whole
// (possessive) and a lazy prefix never ends inside one, which gives the same matches as the plain
// forms "^(.*?)\s+REG\s+(\S.*)$", "…\s*…" without their quadratic backtracking on hostile lines.
struct TextTicketPatterns {
    QRegularExpression collectionPoint = exact(R"(^(KP\s*\d+)\s*:)");
    QRegularExpression waiterLine = anyCase(R"(^(.*?)(?<!\s)\s++REG\s++(\S.*)$)");
    QRegularExpression checkLine =
        anyCase(R"(\b(?:ORDER|BON)\s*+(?:NO|NR|NUMMER|NUM)?\.?\s*+[:#]?\s*+(\d+)\b)");
    QRegularExpression tableLine =
        anyCase(R"(\b(?:TAFEL|TABLE|TAF|TBL)\b\s*+(?:NR|NO|NUMMER|NUM)?\.?\s*+[:#]?\s*+([0-9A-Za-z/-]+))");
    QRegularExpression condiment = exact(R"(^\*+\s*(.+)$)");
    QRegularExpression quantityLine = exact(R"(^(-?\d+)\s+(\D.*)$)");
    QRegularExpression separator = exact(R"(^[=\-_]+$)");
    QRegularExpression sixDigits = exact(R"(\b(\d{6})\b)");
    QRegularExpression dateBeforeTime = exact(R"(^(.*?)(?<!\s)\s++\d{1,2}:\d{2}\b)");
    QRegularExpression spaces = exact(R"(\s+)");
};

// "^-{2,}\s*(.*?)\s*-{2,}$": a line that begins and ends with at least two dashes (a line of dashes
// only needs four); gives the text between them, trimmed.
std::optional<QString> sectionHeader(const QString& line) {
    qsizetype lead = 0;
    while (lead < line.size() && line.at(lead) == QLatin1Char('-'))
        ++lead;
    if (lead == line.size())
        return line.size() >= 4 ? std::optional<QString>(QString()) : std::nullopt;
    qsizetype trail = 0;
    while (trail < line.size() && line.at(line.size() - 1 - trail) == QLatin1Char('-'))
        ++trail;
    if (lead < 2 || trail < 2)
        return std::nullopt;
    return line.mid(lead, line.size() - lead - trail).trimmed();
}

// "^\*+\s*|\s*\*+$" removed: the leading asterisks with the white space after them, the trailing ones
// with the white space before them.
QString withoutAsterisks(const QString& text) {
    qsizetype begin = 0;
    while (begin < text.size() && text.at(begin) == QLatin1Char('*'))
        ++begin;
    if (begin > 0)
        while (begin < text.size() && text.at(begin).isSpace())
            ++begin;
    qsizetype end = text.size();
    const qsizetype starsEnd = end;
    while (end > begin && text.at(end - 1) == QLatin1Char('*'))
        --end;
    if (end < starsEnd)
        while (end > begin && text.at(end - 1).isSpace())
            --end;
    return text.mid(begin, end - begin);
}

const TextTicketPatterns& patterns() {
    static const TextTicketPatterns value;
    return value;
}

struct TextTicketState {
    std::optional<QString> consec, waiter, till, check, table, collectionPoint, customer, date, section;
    std::optional<QString> currentMain; // record of the current main item
    std::vector<KpPrintItem> items;

    void addCondiment(const QString& text, double quantity) {
        if (!currentMain)
            return;
        const QString name = withoutAsterisks(text).trimmed();
        if (name.isEmpty())
            return;
        KpPrintItem item;
        item.name = name;
        item.quantity = quantity;
        item.parentRecord = currentMain;
        item.condiment = true;
        items.push_back(std::move(item));
    }

    void addMain(const QString& name, double quantity) {
        KpPrintItem item;
        item.name = name;
        item.quantity = quantity;
        item.record = QStringLiteral("txt-") + QString::number(items.size() + 1);
        item.groupName = section;
        currentMain = item.record;
        items.push_back(std::move(item));
    }

    void freeText(const QString& line) {
        const auto& p = patterns();
        if (consec || !items.empty()) {
            if (items.empty() && table && !customer) {
                customer = line;
            } else if (currentMain) {
                KpPrintItem item;
                item.name = line;
                item.quantity = 1;
                item.parentRecord = currentMain;
                item.textMessage = true;
                items.push_back(std::move(item));
            }
            return;
        }
        const auto number = p.sixDigits.match(line);
        if (!number.hasMatch())
            return;
        consec = number.captured(1);
        const auto dated = p.dateBeforeTime.match(line);
        if (dated.hasMatch() && !dated.captured(1).trimmed().isEmpty())
            date = dated.captured(1).trimmed();
    }

    void read(const QString& line) {
        const auto& p = patterns();
        if (const auto m = p.collectionPoint.match(line); m.hasMatch()) {
            if (!collectionPoint)
                collectionPoint = m.captured(1).remove(p.spaces);
            return;
        }
        if (!waiter) {
            if (const auto m = p.waiterLine.match(line); m.hasMatch()) {
                const QString name = m.captured(1).trimmed();
                if (!name.isEmpty())
                    waiter = name;
                const QString register_ = m.captured(2).trimmed();
                if (!register_.isEmpty())
                    till = register_;
                return;
            }
        }
        if (!check) {
            if (const auto m = p.checkLine.match(line); m.hasMatch()) {
                check = m.captured(1);
                return;
            }
        }
        if (!table) {
            if (const auto m = p.tableLine.match(line); m.hasMatch()) {
                table = m.captured(1);
                return;
            }
        }
        if (const auto header = sectionHeader(line)) {
            if (!header->isEmpty())
                section = *header;
            return;
        }
        if (const auto m = p.condiment.match(line); m.hasMatch()) {
            addCondiment(m.captured(1), 1);
            return;
        }
        if (const auto m = p.quantityLine.match(line); m.hasMatch()) {
            bool ok = false;
            const int parsed = m.captured(1).toInt(&ok);
            const double quantity = ok ? parsed : 1;
            const QString name = m.captured(2).trimmed();
            if (name.startsWith(QLatin1Char('*')))
                addCondiment(name, quantity);
            else
                addMain(name, quantity);
            return;
        }
        if (p.separator.match(line).hasMatch())
            return;
        freeText(line);
    }
};

// A character a kitchen ticket is written in: letters, digits, white space, punctuation, the euro sign and
// the box drawing of code page tables. Control characters, U+FFFD and other symbols are noise.
bool isTicketCharacter(QChar c) {
    const char16_t code = c.unicode();
    if (code == 0xFFFD || (code >= 0x80 && code < 0xA0))
        return false;
    return c.isLetterOrNumber() || c.isSpace() || c.isPunct() || code == 0x20AC ||
           (code >= 0x2500 && code <= 0x259F) || (code < 0x80 && code >= 0x20 && code != 0x7F);
}

// At least four fifths of what is not a printer command is text.
bool mostlyText(const EscposTextScan& scanned) {
    qsizetype noise = scanned.controlBytes;
    qsizetype text = 0;
    for (const QChar c : scanned.text) {
        if (isTicketCharacter(c))
            ++text;
        else
            ++noise;
    }
    return noise * 5 <= noise + text;
}

// A product name made of words: two letters in a row, at least a quarter of its characters (white space
// aside) letters, and nothing that is not ticket text.
bool isWordy(const QString& name) {
    qsizetype letters = 0;
    qsizetype visible = 0;
    qsizetype run = 0;
    qsizetype longestRun = 0;
    for (const QChar c : name) {
        if (!isTicketCharacter(c))
            return false;
        if (c.isSpace()) {
            run = 0;
            continue;
        }
        ++visible;
        if (c.isLetter()) {
            ++letters;
            longestRun = std::max(longestRun, ++run);
        } else {
            run = 0;
        }
    }
    return longestRun >= 2 && letters * 4 >= visible;
}

} // namespace escpos_text_ticket_detail

using namespace escpos_text_ticket_detail;

EscposTextScan EscposTextTicketParser::scan(const QByteArray& bytes) {
    EscposTextScan result;
    // The text bytes since the last ESC t, and the table they are in (-1: none chosen yet).
    QByteArray pending;
    int table = -1;
    bool tableChosen = false;
    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        // Without ESC t a sender of UTF-8 (a text file sent with nc) is read as UTF-8, else Latin-1.
        if (table < 0) {
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString decoded = utf8(pending);
            result.text += utf8.hasError() ? QString::fromLatin1(pending) : decoded;
        } else {
            for (const char byte : pending)
                result.text += QChar(escposCodePageChar(table, static_cast<unsigned char>(byte)));
        }
        pending.clear();
    };
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const char byte = bytes.at(i);
        if (byte == kEsc || byte == kGs || byte == kFs) {
            if (i + 1 >= size)
                break;
            if (byte == kEsc && bytes.at(i + 1) == 't' && i + 2 < size) {
                flush();
                table = byteAt(bytes, i + 2);
                tableChosen = true;
            }
            const qsizetype next = byte == kEsc  ? pastEsc(bytes, i + 1)
                                   : byte == kGs ? pastGs(bytes, i + 1)
                                                 : pastFs(bytes, i + 1);
            result.commandBytes += std::min(next, size) - i;
            i = next;
            continue;
        }
        if (byte == kDle) {
            if (const qsizetype next = pastDle(bytes, i + 1); next > 0) {
                result.commandBytes += std::min(next, size) - i;
                i = next;
                continue;
            }
        }
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '\n' || byte == '\r')
            pending += '\n';
        else if (code >= 0x20 && code != 0x7F)
            pending += byte;
        else if (byte != '\t' && byte != '\f')
            ++result.controlBytes;
        ++i;
    }
    flush();
    result.codePageChosen = tableChosen;
    return result;
}

QString EscposTextTicketParser::stripEscpos(const QByteArray& bytes) {
    return scan(bytes).text;
}

std::optional<KpPrintTicket> EscposTextTicketParser::parse(const QByteArray& bytes,
                                                           const QString& fallbackConsec) {
    return read(bytes, fallbackConsec).ticket;
}

EscposTextParse EscposTextTicketParser::read(const QByteArray& bytes, const QString& fallbackConsec) {
    const EscposTextScan scanned = scan(bytes);
    if (!mostlyText(scanned))
        return {std::nullopt, EscposTextRefusal::notText};
    TextTicketState state;
    const QStringList lines = scanned.text.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.isEmpty())
            state.read(line);
    }
    qsizetype mainItems = 0;
    qsizetype wordy = 0;
    for (const KpPrintItem& item : state.items) {
        if (!item.isMainItem())
            continue;
        ++mainItems;
        if (isWordy(item.name))
            ++wordy;
    }
    if (mainItems == 0)
        return {std::nullopt, EscposTextRefusal::noItem};
    if (wordy * 2 < mainItems)
        return {std::nullopt, EscposTextRefusal::notLetters};
    KpPrintTicket ticket;
    ticket.consec = state.consec.value_or(fallbackConsec);
    ticket.table = state.table;
    ticket.check = state.check;
    ticket.collectionPoint = state.collectionPoint;
    ticket.waiter = state.waiter;
    ticket.machine = state.till;
    ticket.customer = state.customer;
    ticket.currentDate = state.date;
    ticket.items = std::move(state.items);
    return {std::move(ticket), EscposTextRefusal::none};
}

} // namespace venquil
