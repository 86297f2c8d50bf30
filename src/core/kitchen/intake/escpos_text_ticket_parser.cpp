#include "core/kitchen/intake/escpos_text_ticket_parser.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace venquil {

namespace escpos_text_ticket_detail {

constexpr char kEsc = 0x1B;
constexpr char kGs = 0x1D;

// Argument bytes after ESC <command>; -1: up to and including the next NUL byte.
int escArguments(char command) {
    switch (command) {
    case '@':
    case '2':
        return 0;
    case '$':
    case '\\':
    case 'c':
        return 2;
    case 'p':
        return 3;
    case 'D':
        return -1;
    default: // "!", "-", "3", "E", "G", "M", "R", "a", "d", "J", "t", "{" and every other command
        return 1;
    }
}

int gsArguments(char command, char next) {
    switch (command) {
    case 'L':
    case 'W':
        return 2;
    case 'V':
        return next == 0x41 || next == 0x42 ? 2 : 1;
    default: // "!", "B", "H", "a", "f", "h", "w" and every other command
        return 1;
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

} // namespace escpos_text_ticket_detail

using namespace escpos_text_ticket_detail;

QString EscposTextTicketParser::stripEscpos(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const char byte = bytes.at(i);
        if (byte == kEsc) {
            if (i + 1 >= size)
                break;
            const int arguments = escArguments(bytes.at(i + 1));
            if (arguments < 0) {
                const qsizetype nul = bytes.indexOf('\0', i + 2);
                if (nul < 0)
                    break;
                i = nul + 1;
            } else {
                i += 2 + arguments;
            }
            continue;
        }
        if (byte == kGs) {
            if (i + 1 >= size)
                break;
            const char next = i + 2 < size ? bytes.at(i + 2) : '\0';
            i += 2 + gsArguments(bytes.at(i + 1), next);
            continue;
        }
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '\n' || byte == '\r')
            text += QLatin1Char('\n');
        else if (code >= 0x20)
            text += QChar(static_cast<char16_t>(code));
        ++i;
    }
    return text;
}

std::optional<KpPrintTicket> EscposTextTicketParser::parse(const QByteArray& bytes,
                                                           const QString& fallbackConsec) {
    TextTicketState state;
    const QStringList lines = stripEscpos(bytes).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.isEmpty())
            state.read(line);
    }
    if (std::none_of(state.items.begin(), state.items.end(),
                     [](const KpPrintItem& item) { return item.isMainItem(); }))
        return std::nullopt;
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
    return ticket;
}

} // namespace venquil
