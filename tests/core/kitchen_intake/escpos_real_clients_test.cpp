/*
 * Checks how the ESC/POS text parser turns bytes from tills into tickets, from single commands up
 * to a whole payload. Recorded fixtures go through parse and are compared on number, table, dishes
 * and details; short hand-made inputs go through stripEscpos, which shows the bare text left after
 * commands and code pages are handled. Noise goes through read, which also gives the reason for a
 * refusal. The last test sends oversized payloads through KitchenPayloadReader and its mappers,
 * and checks the delivered event and the log lines.
 */
#include "core/json/qt_json.h"
#include "core/kitchen/intake/escpos_text_ticket_parser.h"
#include "core/kitchen/intake/kitchen_payload_reader.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

using namespace venquil;

namespace escpos_real_clients_test {

namespace {

// A failed open is recorded with EXPECT because googletest's fatal ASSERT cannot be used in a
// function that returns a value. The test then goes on with empty bytes, so look for this message
// first when a fixture test fails.
QByteArray fixture(const char* name) {
    QFile file(QStringLiteral(VENQUIL_TEST_FIXTURES_DIR "/kds_tills/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The two values of a main item that the fixtures are compared on.
struct Line {
    QString name;
    double quantity;
};

std::vector<Line> mainLinesOf(const KpPrintTicket& ticket) {
    std::vector<Line> lines;
    for (const KpPrintItem& item : ticket.mainItems())
        lines.push_back({item.name, item.quantity});
    return lines;
}

// Collects the items that are not dishes of their own, across the whole ticket. The result is
// flat, so the tests check the text and order of details but not the dish each one belongs to.
QStringList detailsOf(const KpPrintTicket& ticket) {
    QStringList names;
    for (const KpPrintItem& item : ticket.items)
        if (!item.isMainItem())
            names << item.name;
    return names;
}

// The ticket every npm client fixture holds, with the € as its code page writes it and the tag it sent.
std::vector<Line> npmTicket(const QString& euro, const char* tag) {
    // The tag lands behind the price, as in "Menu € 12,50 58", so a mix-up between two fixtures
    // shows in the dish name.
    return {{QStringLiteral("Crème brûlée"), 2},
            {QStringLiteral("Café au lait"), 1},
            {QStringLiteral("Rösti met ëi en ü"), 1},
            {QStringLiteral("Menu ") + euro + QStringLiteral(" 12,50 ") + QString::fromLatin1(tag), 1}};
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N> QByteArray b(const char (&data)[N]) {
    // N counts the terminator the compiler adds, hence the minus one. Passing the literal straight
    // to QByteArray would stop at the first NUL, and many commands below carry a zero as an
    // argument.
    return QByteArray(data, static_cast<qsizetype>(N - 1));
}

} // namespace

// What real clients sent reads as the ticket they printed: no bold, size, logo or barcode byte becomes text
// or turns a dish into a return, and every letter is the one the code page (or UTF-8) gives it.
TEST(EscposRealClients, ReadTheTicketTheyPrinted) {
    // For most files consec holds the number expected in the ticket's check field; the loop below
    // decides which field it is compared with.
    struct Case {
        const char* file;
        QString consec;
        QString table;
        std::vector<Line> lines;
        QStringList details;
    };
    const QStringList npmDetails{QStringLiteral("zonder ijs"), QStringLiteral("graag snel")};
    // The four npm_bold files hold the same ticket in different code pages, so their expected
    // names differ only in the euro sign and the tag. The other files add a logo, a barcode, plain
    // UTF-8 and clients that change code page halfway through a line.
    const std::vector<Case> cases = {
        {"npm_bold_cp858.bin", QStringLiteral("004758"), QStringLiteral("12"),
         npmTicket(QStringLiteral("€"), "58"), npmDetails},
        {"npm_bold_cp1252.bin", QStringLiteral("004752"), QStringLiteral("12"),
         npmTicket(QStringLiteral("€"), "52"), npmDetails},
        // CP850 and CP437 have no euro sign: the client wrote "?".
        {"npm_bold_cp850.bin", QStringLiteral("004750"), QStringLiteral("12"),
         npmTicket(QStringLiteral("?"), "50"), npmDetails},
        {"npm_bold_cp437.bin", QStringLiteral("004737"), QStringLiteral("12"),
         npmTicket(QStringLiteral("?"), "37"), npmDetails},
        {"A_bold_plain_cp1252.bin",
         QStringLiteral("004713"),
         QStringLiteral("13"),
         {{QStringLiteral("Crème brûlée"), 2},
          {QStringLiteral("Café au lait"), 1},
          {QStringLiteral("Rösti met ëi en ü"), 1},
          {QStringLiteral("Menu € 12,50"), 1}},
         npmDetails},
        {"C_plain_utf8.txt",
         QStringLiteral("004715"),
         QStringLiteral("15"),
         {{QStringLiteral("Crème brûlée"), 2},
          {QStringLiteral("Rösti met ëi en ü"), 1},
          {QStringLiteral("Menu € 12,50"), 1}},
         {}},
        {"K2_real_logo.bin",
         QStringLiteral("004751"),
         QStringLiteral("LOGO2"),
         {{QStringLiteral("Uitsmijter"), 1}},
         {}},
        {"npm_logo_barcode_qr.bin",
         QStringLiteral("004761"),
         QStringLiteral("7"),
         {{QStringLiteral("Soep van de dag"), 1}, {QStringLiteral("Uitsmijter 61"), 1}},
         {}},
        // PC437 text; for the € node-thermal-printer switches to ESC t 15 (ISO 8859-7, € = 0xA4) and stays.
        {"N_node_thermal_pc437_euro.bin",
         QStringLiteral("004824"),
         QStringLiteral("224"),
         {{QStringLiteral("Paté maison"), 2},
          {QStringLiteral("Crème brûlée"), 1},
          {QStringLiteral("Rösti met ëi en ü"), 1},
          {QStringLiteral("Menu € 14,50 24"), 1}},
         {QStringLiteral("zonder ui"), QStringLiteral("goed doorbakken")}},
        // receipt-printer-encoder "auto": CR LF, ESC t 13 (PC857, € = 0xD5) for the € and back to ESC t 0.
        {"R_encoder_auto_euro.bin",
         QStringLiteral("004934"),
         QStringLiteral("334"),
         {{QStringLiteral("Crème brûlée"), 2},
          {QStringLiteral("Café crème"), 1},
          {QStringLiteral("Rösti met ëi en ü"), 1},
          {QStringLiteral("Menu € 9,50 34"), 1}},
         {QStringLiteral("extra saus"), QStringLiteral("graag snel")}},
        {"H_codes_fs_gs_paren.bin",
         QStringLiteral("004780"),
         QStringLiteral("21"),
         {{QStringLiteral("Bitterballen"), 2},
          {QStringLiteral("Soep Ç 4,50"), 1},
          {QStringLiteral("Uitsmijter"), 1}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // "fallback" cannot be mistaken for a number on a ticket, so finding it in consec proves
        // that no number was read there.
        const auto ticket = EscposTextTicketParser::parse(fixture(c.file), QStringLiteral("fallback"));
        ASSERT_TRUE(ticket);
        // "Bon 004758 …" is the check, and the ticket keeps the fallback number; "… 17:56 004751" the number.
        if (c.consec == QStringLiteral("004751")) {
            EXPECT_EQ(ticket->consec.toStdString(), c.consec.toStdString());
        } else {
            EXPECT_EQ(ticket->check.value_or(QString()).toStdString(), c.consec.toStdString());
            EXPECT_EQ(ticket->consec.toStdString(), "fallback");
        }
        // A missing table becomes an empty string, so it shows up as a readable difference and not
        // as a failed optional access.
        EXPECT_EQ(ticket->table.value_or(QString()).toStdString(), c.table.toStdString());
        const std::vector<Line> lines = mainLinesOf(*ticket);
        QStringList names;
        for (const Line& line : lines)
            names << line.name;
        // The counts must agree before the loop below indexes both lists, so this check ends the
        // test on a difference. The joined names show which line was lost or invented.
        ASSERT_EQ(lines.size(), c.lines.size()) << names.join(QLatin1Char('|')).toStdString();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].name.toStdString(), c.lines[i].name.toStdString());
            EXPECT_EQ(lines[i].quantity, c.lines[i].quantity) << lines[i].name.toStdString();
        }
        // Joining the details compares count, order and text in one step, and a failure prints
        // both lists whole.
        EXPECT_EQ(detailsOf(*ticket).join(QLatin1Char('|')).toStdString(),
                  c.details.join(QLatin1Char('|')).toStdString());
    }
}

// Command lengths of what tills really send: nothing of a command, image, code or barcode is text.
TEST(EscposRealClients, SkipsCommandsByTheirRealLengths) {
    // In many inputs the bytes inside the command look like the start of an item, such as "1
    // Logo". If the parser took a wrong length, that data would appear in the text, or the letter
    // behind the command would vanish.
    struct Case {
        const char* name;
        QByteArray input;
        QString text;
    };
    // The literals are split because a hex escape in C++ takes in every hex digit that follows:
    // "\x1b" directly before 4 or E would become another value. The lengths can be worked out from
    // the arguments. ESC * in 24-dot mode with 2 columns takes 2 times 3 bytes, just "1 Logo"; in
    // 8-dot mode 3 columns take 3 bytes. GS v 0 with a width of 2 bytes and a height of 2 takes 4.
    const Case cases[] = {
        {"ESC 4 and ESC 5 take no argument",
         b("\x1b"
           "4-1 Soep\x1b"
           "5-"),
         QStringLiteral("-1 Soep-")},
        {"ESC - 0 after ESC 5",
         b("\x1b"
           "5\x1b-\x00"
           "1 Soep"),
         QStringLiteral("1 Soep")},
        {"ESC * 24-dot image by its column count",
         b("\x1b*\x21\x02\x00"
           "1 Logo"
           "a"),
         QStringLiteral("a")},
        {"ESC * 8-dot image",
         b("\x1b*\x00\x03\x00"
           "1 L"
           "b"),
         QStringLiteral("b")},
        {"GS v 0 raster by width times height",
         b("\x1dv0\x00\x02\x00\x02\x00"
           "1 A\n"
           "c"),
         QStringLiteral("c")},
        {"GS ( k QR code by its length",
         b("\x1d(k\x05\x00"
           "1P01 "
           "d"),
         QStringLiteral("d")},
        {"GS ( L graphics by its length",
         b("\x1d(L\x02\x00"
           "1 "
           "e"),
         QStringLiteral("e")},
        {"GS 8 L by its four-byte length",
         b("\x1d"
           "8L\x02\x00\x00\x00"
           "1 "
           "f"),
         QStringLiteral("f")},
        {"GS k barcode up to NUL",
         b("\x1dk\x04"
           "2 BIER\x00"
           "g"),
         QStringLiteral("g")},
        {"GS k barcode by its length byte",
         b("\x1dkI\x03"
           "4 C"
           "h"),
         QStringLiteral("h")},
        {"ESC Z code by its length",
         b("\x1bZ\x03L\x06\x03\x00"
           "3 W"
           "i"),
         QStringLiteral("i")},
        {"FS p stored logo",
         b("\x1cp\x01\x00"
           "j"),
         QStringLiteral("j")},
        {"FS & and FS .", b("\x1c&k\x1c."), QStringLiteral("k")},
        {"ESC ( A buzzer by its length",
         b("\x1b(A\x02\x00"
           "1 "
           "l"),
         QStringLiteral("l")},
        {"GS V A n: cut after feed",
         b("\x1dVA\x03"
           "m"),
         QStringLiteral("m")},
        {"DLE DC4: pulse",
         b("\x10\x14\x01\x00\x05"
           "n"),
         QStringLiteral("n")},
        {"an unknown command does not eat the next command",
         b("\x1b~\x1b"
           "E\x01"
           "o"),
         QStringLiteral("o")},
        {"an unknown command does not eat a line end", b("\x1b~\nx"), QStringLiteral("\nx")},
        {"a length past the end",
         b("x\x1dv0\x00\xff\xff\xff\xff"
           "1 A"),
         QStringLiteral("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last cases guard the limits. An unknown command loses only itself, so a following
        // ESC E or line end keeps its meaning. A raster that claims far more data than there is
        // swallows the rest of the input, yet the "x" before it remains.
        EXPECT_EQ(EscposTextTicketParser::stripEscpos(c.input).toStdString(), c.text.toStdString());
    }
}

// ESC t followed by a number selects the table for the bytes after it. The same byte may be
// another letter elsewhere: 0xD5 reads as "ı" under table 2 and as "€" under table 19.
TEST(EscposRealClients, ReadsLettersInTheChosenCodePage) {
    struct Case {
        const char* name;
        QByteArray input;
        QString text;
    };
    // Without ESC t the bytes are read as UTF-8 if they are valid, and as Latin-1 otherwise: in
    // "Cr\xe8me" the byte after 0xE8 is no continuation byte. A byte the chosen table does not
    // define becomes U+FFFD and is not dropped. In the last case each stretch keeps the table that
    // was active when it was sent, so 0xD5 and 0x80 both give a euro sign.
    const Case cases[] = {
        {"CP437", b("\x1bt\x00\x82\x89\x81\x96"), QStringLiteral("éëüû")},
        {"CP850", b("\x1bt\x02\x82\xd5"), QStringLiteral("éı")},
        {"CP858", b("\x1bt\x13\x82\x89\x81\x96\xd5"), QStringLiteral("éëüû€")},
        {"CP1252", b("\x1bt\x10\xe9\x80"), QStringLiteral("é€")},
        {"Katakana", b("\x1bt\x01\xb1\xdf"), QStringLiteral("ｱﾟ")},
        {"PC857 with the euro sign", b("\x1bt\x0d\x80\xa7\xd5"), QStringLiteral("Çğ€")},
        {"PC737", b("\x1bt\x0e\x80"), QStringLiteral("Α")},
        {"ISO 8859-7 (2003) with the euro sign", b("\x1bt\x0f\xa4\xe1"), QStringLiteral("€α")},
        {"PC852", b("\x1bt\x12\x88"), QStringLiteral("ł")},
        {"ISO 8859-15", b("\x1bt\x28\xa4"), QStringLiteral("€")},
        {"WPC1250", b("\x1bt\x2d\x80\x8a"), QStringLiteral("€Š")},
        {"WPC1251", b("\x1bt\x2e\xc0\x88"), QStringLiteral("А€")},
        {"WPC1253", b("\x1bt\x2f\xe1\x80"), QStringLiteral("α€")},
        {"WPC1254", b("\x1bt\x30\xf0"), QStringLiteral("ğ")},
        {"WPC1257", b("\x1bt\x33\xe0"), QStringLiteral("ą")},
        {"WPC1258", b("\x1bt\x34\x80"), QStringLiteral("€")},
        {"KZ-1048", b("\x1bt\x35\xa3"), QStringLiteral("Ә")},
        {"a byte the table lacks", b("\x1bt\x10\x81"), QStringLiteral("\uFFFD")},
        {"UTF-8 without ESC t", b("Cr\xc3\xa8me \xe2\x82\xac"), QStringLiteral("Crème €")},
        {"Latin-1 without ESC t when it is no UTF-8", b("Cr\xe8me"), QStringLiteral("Crème")},
        {"a table that is not known stays Latin-1", b("\x1bt\x07\xe9"), QStringLiteral("é")},
        {"the table changes mid-text", b("\x1bt\x13\xd5\x1bt\x10\x80\xe9"), QStringLiteral("€€é")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscposTextTicketParser::stripEscpos(c.input).toStdString(), c.text.toStdString());
    }
}

// Noise is no ticket: random bytes (with a line now and then that looks like an item), a payload of control
// bytes, and "items" that are no words are refused; a real ticket with prices and numbers is not.
TEST(EscposRealClients, RefusesNoise) {
    // The seed is fixed and the standard defines the output of mt19937, so each run tests the same
    // 256 KiB and a failure can be repeated.
    std::mt19937 random(110);
    QByteArray noise(256 * 1024, '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    // What made a ticket of it: one line that matches the item pattern.
    noise.insert(1000, QByteArray("\n6 \x8f\x12\xa4\xfe\xd7\x01\xbb\n"));
    const EscposTextParse randomBytes = EscposTextTicketParser::read(noise, QStringLiteral("1"));
    EXPECT_FALSE(randomBytes.ticket);
    // Only the fact of a refusal is pinned for random bytes, not the reason, so the order of the
    // parser's checks may change without breaking this test.
    EXPECT_NE(randomBytes.refusal, EscposTextRefusal::none);

    // A correct item line after 2000 control bytes does not save the payload: the bytes as a whole
    // have to look like text.
    QByteArray controls(2000, '\x01');
    controls.append("\n2 Soep\n");
    EXPECT_EQ(EscposTextTicketParser::read(controls, QStringLiteral("1")).refusal,
              EscposTextRefusal::notText);

    // Two of the three items contain no letter at all. The table line and the real dish "Soep" are
    // not enough to make up for them.
    const QByteArray symbols("Tafel 3\n6 #%&@!\n2 ()[]{}\n1 Soep\n");
    EXPECT_EQ(EscposTextTicketParser::read(symbols, QStringLiteral("1")).refusal,
              EscposTextRefusal::notLetters);

    // This is the counterpart that keeps the refusals from growing too strict: a euro sign from
    // table 16, a price, a name that starts with a digit and one of two letters must all pass.
    const QByteArray prices("\x1bt\x10Tafel 3\n1 Menu \x80 12,50\n1 7-Up\n1 Ei\n");
    EXPECT_TRUE(EscposTextTicketParser::read(prices, QStringLiteral("1")).ticket);
}

// A 1 000 000-byte text ticket (under the 1 MiB cap of a connection) becomes one bounded order, and the log
// says what was left out.
TEST(EscposRealClients, BoundsALargeTicket) {
    // Starting from a real ticket gives the large payload a normal header, code page and first
    // dishes.
    QByteArray big = fixture("A_bold_plain_cp1252.bin");
    big.chop(5); // the feed and the cut
    int line = 0;
    // Each round adds a numbered dish and a detail, about 40 bytes together, so roughly 25,000
    // dishes arise, far above the line limit.
    while (big.size() < 1'000'000)
        big.append(QByteArray("1 Soep van de dag ") + QByteArray::number(++line) + "\n* zonder room *\n");
    // The last round can overshoot the size. Cutting back to exactly a million bytes may leave a
    // half line at the end, which the parser has to cope with.
    big.resize(1'000'000);

    FixedClock clock{QDateTime(QDate(2026, 12, 30), QTime(17, 20), Qt::LocalTime)};
    SequenceIdSource ids;
    KitchenPayloadReader reader{VenquilTicketMapper({}, clock, ids), KpPrintMapper({}, clock, ids), clock};
    QStringList log;
    std::vector<KitchenEvent> events;
    // The sink's functions hold references to log and events, so both must live as long as the
    // sink is used. They are emptied and used again for the second payload.
    KitchenPayloadSink sink;
    sink.log = [&](const QString& text) { log << text; };
    sink.deliver = [&](const KitchenEvent& event) { events.push_back(event); };
    reader.process(big, QStringLiteral("127.0.0.1:1"), {}, sink);

    // Exactly one event is expected: a ticket that is too large is shortened, not refused and not
    // split over several orders.
    ASSERT_EQ(events.size(), 1u);
    const Json order = Json::parse(events[0].payload.toStdString())["kitchen_order"];
    // Equality, not just an upper bound, shows that the order is filled up to the limit before
    // lines are left out.
    EXPECT_EQ(order["lines"].size(), static_cast<std::size_t>(kKitchenTicketMaxLines));
    // This assertion protects the access to log[1] below. The notice about the limit is the second
    // line; the text of the first is not checked here.
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].startsWith(QStringLiteral("ESC/POS-tekstbon "))) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains(QStringLiteral(" begrensd: "))) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains(QStringLiteral(" regels, ")));

    // A KPPRINT ticket of as many items is bounded the same way.
    QString xml = QStringLiteral("<KPPRINT><CONSEC>9</CONSEC>");
    // Each item has its own record number, while the name is the same throughout.
    for (int i = 0; i < 5000; ++i)
        xml += QStringLiteral("<ITEM><NAME>Bier</NAME><RECORD>") + QString::number(i) +
               QStringLiteral("</RECORD></ITEM>");
    xml += QStringLiteral("</KPPRINT>");
    // Without emptying both lists, the event count would include the first payload, and events[0]
    // would still be the text ticket.
    log.clear();
    events.clear();
    reader.process(xml.toUtf8(), QStringLiteral("127.0.0.1:1"), {}, sink);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(Json::parse(events[0].payload.toStdString())["kitchen_order"]["lines"].size(),
              static_cast<std::size_t>(kKitchenTicketMaxLines));
    // The notice counts the lines left out, not those kept: 4800 of the 5000 items are dropped,
    // which leaves 200 in the order. A change of kKitchenTicketMaxLines therefore also changes
    // this expected text.
    EXPECT_TRUE(log.back().startsWith(QStringLiteral("KPPRINT 9 begrensd: 4800 regels")));
}

} // namespace escpos_real_clients_test
