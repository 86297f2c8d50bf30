/*
 * Feeds raw ESC/POS bytes and plain ticket lines to the text parser and compares the resulting
 * ticket field by field. Byte cleaning is checked on its own through stripEscpos; the other tests
 * go through parse, with a complete printout or with short line lists joined by parseLines. Those
 * show that the meaning of a line depends on what came before it, such as a known check, a known
 * table or a first product. A ticket without products has to come back as an empty optional.
 */
#include "core/kitchen/intake/escpos_text_ticket_parser.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace escpos_text_ticket_parser_test {

namespace {

// Stops at the first NUL, as the QByteArray constructor without a length does. Inputs that contain
// a NUL are built with an explicit length instead.
QByteArray bytes(const char* text) {
    return QByteArray(text);
}

// Lines are joined with a bare LF and encoded as Latin-1, so characters outside that set would not
// survive. The second argument of parse shows up as consec when the lines carry no ticket number.
std::optional<KpPrintTicket> parseLines(const QStringList& lines) {
    return EscposTextTicketParser::parse(lines.join(QLatin1Char('\n')).toLatin1(),
                                         QStringLiteral("fallback"));
}

QStringList namesOf(const std::vector<KpPrintItem>& items) {
    QStringList names;
    for (const auto& item : items)
        names << item.name;
    return names;
}

} // namespace

TEST(EscposTextTicketParser, StripsPrinterCommands) {
    struct Case {
        const char* name;
        QByteArray input;
        QString text;
    };
    // The explicit lengths count every byte, NULs included: 23 in the first case is 18 bytes up to
    // and including the NUL, plus five for Brood. That NUL ends the ESC D list; without it the
    // list swallows the rest of the input, as the last case shows. CR and LF each become a line
    // break, so CRLF leaves an empty line behind.
    const Case cases[] = {
        {"reset, size, cut, feed",
         QByteArray("\x1b@\x1b!\x30Soep\x1d\x56\x42\x03\x1b\x44\x08\x10\x00"
                    "Brood",
                    23),
         QStringLiteral("SoepBrood")},
        {"line ends", bytes("a\r\nb\nc"), QStringLiteral("a\n\nb\nc")},
        {"Latin-1",
         QByteArray("Cr\xeb"
                    "me",
                    5),
         QStringLiteral("Crëme")},
        {"control bytes dropped",
         QByteArray("a\x07\x00"
                    "b",
                    4),
         QStringLiteral("ab")},
        {"two-argument ESC", bytes("\x1b$\x01\x02x"), QStringLiteral("x")},
        {"three-argument ESC p", bytes("\x1bp\x01\x02\x03x"), QStringLiteral("x")},
        {"GS V with one argument", bytes("\x1dV\x01x"), QStringLiteral("x")},
        {"GS L two arguments", bytes("\x1dL\x01\x02x"), QStringLiteral("x")},
        {"ESC at the end", bytes("x\x1b"), QStringLiteral("x")},
        {"ESC D without NUL",
         bytes("x\x1b"
               "D\x01\x02"),
         QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscposTextTicketParser::stripEscpos(c.input), c.text);
    }
}

TEST(EscposTextTicketParser, ReadsAPrintedKitchenTicket) {
    // The length of 22 is needed because the second ESC ! has a NUL as its argument, which would
    // otherwise cut off the line end after it.
    const QByteArray output = QByteArray("\x1b@\x1b!\x30KP 2: Keuken\x1b!\x00\r\n", 22) +
                              QByteArray("Di 12-03-2025 14:35 004711\r\n"
                                         "Jan REG T2\r\n"
                                         "Piet REG T3\r\n"
                                         "BON NR. 4711\r\n"
                                         "Tafel nr: 5a\r\n"
                                         "Fam. Jansen\r\n"
                                         "--- Voorgerecht ---\r\n"
                                         "2 Soep\r\n"
                                         "** zonder room **\r\n"
                                         "1 *Extra brood*\r\n"
                                         "graag snel\r\n"
                                         "========\r\n"
                                         "1 Tafelwater\r\n"
                                         "-1 Cola\r\n"
                                         "Ander nummer 123456\r\n") +
                              QByteArray("\x1dV\x42\x03", 4);
    const auto ticket = EscposTextTicketParser::parse(output, QStringLiteral("fallback"));
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->collectionPoint, QStringLiteral("KP2"));
    EXPECT_EQ(ticket->consec, QStringLiteral("004711"));
    EXPECT_EQ(ticket->currentDate, QStringLiteral("Di 12-03-2025"));
    // The first REG line wins: the later Piet and T3 neither replace these values nor become an
    // item.
    EXPECT_EQ(ticket->waiter, QStringLiteral("Jan"));
    EXPECT_EQ(ticket->machine, QStringLiteral("T2"));
    EXPECT_EQ(ticket->check, QStringLiteral("4711"));
    EXPECT_EQ(ticket->table, QStringLiteral("5a"));
    EXPECT_EQ(ticket->customer, QStringLiteral("Fam. Jansen"));
    EXPECT_FALSE(ticket->covers);

    ASSERT_EQ(ticket->items.size(), 7u);
    EXPECT_EQ(
        namesOf(ticket->items),
        QStringList({QStringLiteral("Soep"), QStringLiteral("zonder room"), QStringLiteral("Extra brood"),
                     QStringLiteral("graag snel"), QStringLiteral("Tafelwater"), QStringLiteral("Cola"),
                     QStringLiteral("Ander nummer 123456")}));
    const KpPrintItem& soup = ticket->items[0];
    EXPECT_EQ(soup.quantity, 2);
    // Record numbers follow the position in the item list, counted from one, so condiments and
    // text use up numbers too: Tafelwater at index 4 gets txt-5 and Cola at index 5 gets txt-6.
    EXPECT_EQ(soup.record, QStringLiteral("txt-1"));
    EXPECT_EQ(soup.groupName, QStringLiteral("Voorgerecht"));
    EXPECT_FALSE(soup.departmentName);
    EXPECT_FALSE(soup.categoryNumber);
    // Both asterisk notations give a condiment, also the one with a quantity in front. It hangs
    // under the latest product and has no record of its own.
    for (int i : {1, 2}) {
        EXPECT_TRUE(ticket->items[i].condiment);
        EXPECT_EQ(ticket->items[i].quantity, 1);
        EXPECT_EQ(ticket->items[i].parentRecord, QStringLiteral("txt-1"));
        EXPECT_TRUE(ticket->items[i].record.isEmpty());
    }
    EXPECT_TRUE(ticket->items[3].textMessage);
    EXPECT_EQ(ticket->items[3].parentRecord, QStringLiteral("txt-1"));
    EXPECT_EQ(ticket->items[4].record, QStringLiteral("txt-5"));
    EXPECT_EQ(ticket->items[5].quantity, -1);
    EXPECT_EQ(ticket->items[6].parentRecord, QStringLiteral("txt-6")); // a later six-digit number is text
    // Soep, Tafelwater and Cola count as main items; condiments and text messages do not.
    EXPECT_EQ(ticket->mainItems().size(), 3u);
}

TEST(EscposTextTicketParser, LineRules) {
    // A quantity line that names a check becomes the check, not an item.
    auto ticket = parseLines({QStringLiteral("1 Bon 12 menu"), QStringLiteral("1 Friet")});
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->check, QStringLiteral("12"));
    EXPECT_EQ(namesOf(ticket->items), QStringList({QStringLiteral("Friet")}));
    EXPECT_EQ(ticket->consec, QStringLiteral("fallback"));

    // Once the check is known the same kind of line is an ordinary item.
    ticket = parseLines({QStringLiteral("BON 1"), QStringLiteral("1 Bon 12 menu")});
    ASSERT_TRUE(ticket);
    EXPECT_EQ(namesOf(ticket->items), QStringList({QStringLiteral("Bon 12 menu")}));

    // Condiments and free text before the first product are ignored; no customer without a table.
    ticket = parseLines({QStringLiteral("*Extra*"), QStringLiteral("100001"), QStringLiteral("losse tekst"),
                         QStringLiteral("2 Soep")});
    ASSERT_TRUE(ticket);
    EXPECT_EQ(namesOf(ticket->items), QStringList({QStringLiteral("Soep")}));
    EXPECT_FALSE(ticket->customer);
}

TEST(EscposTextTicketParser, OutputWithoutProductsGivesNothing) {
    // Header, waiter and table lines are all understood here, but without a product line there is
    // still no ticket.
    EXPECT_FALSE(parseLines({QStringLiteral("Di 12-03-2025 14:35 004711"), QStringLiteral("Jan REG T2"),
                             QStringLiteral("Tafel 4")}));
    EXPECT_FALSE(EscposTextTicketParser::parse(QByteArray("\x1b@\x1d\x56\x42\x03", 6), QStringLiteral("x")));
    EXPECT_FALSE(EscposTextTicketParser::parse(QByteArray(), QStringLiteral("x")));
}

} // namespace escpos_text_ticket_parser_test
