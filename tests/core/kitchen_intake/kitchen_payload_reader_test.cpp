/*
 * Runs payloads through the reader and records what reaches its sink: log lines, kitchen events,
 * raw copies, unrecognised copies and the kind that was recognised. The fixture fixes the clock
 * and the ids, so that even generated ticket numbers in the log can be compared literally. A table
 * of payloads covers each kind with its source on or off, and a separate test checks that one
 * broken document does not stop the next. The helpers for log fragments, realtime status queries
 * and screen hellos are tested directly.
 */
#include "core/kitchen/intake/kitchen_payload_reader.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace kitchen_payload_reader_test {

namespace {

constexpr auto kPeer = "192.168.1.20:51234";

// The leading space is deliberate input: an envelope must still be recognised after whitespace.
const char* kEnvelope = R"( {"venquil_kds":1,"kind":"order_ticket","document_id":"d1",
  "ticket":{"orderId":"o1","trigger":"table_booking","lines":[{"id":"l1","name":"Soep","quantity":1}]}})";
const char* kTwoDocuments = "<KPPRINT><CONSEC>1</CONSEC><ITEM><NAME>Soep</NAME></ITEM></KPPRINT>\n"
                            "<KPPRINT><CONSEC>2</CONSEC><ITEM><NAME>Bier</NAME></ITEM></KPPRINT>";
const char* kText = "Tafel 4\r\n2 Soep\r\n";

// Collects the sink calls of a single process call. The raw and unrecognised counters count
// payloads, not documents, so two KPPRINT documents in one payload give two events but raw stays
// 1.
struct Recorded {
    QStringList log;
    std::vector<KitchenEvent> events;
    int raw = 0;
    int unrecognised = 0;
    // "kind taken" or "kind dropped" per recognised ticket payload.
    QStringList recognised;
};

QString kindName(KitchenPayloadKind kind) {
    switch (kind) {
    case KitchenPayloadKind::envelope:
        return QStringLiteral("envelope");
    case KitchenPayloadKind::kpPrint:
        return QStringLiteral("kpprint");
    case KitchenPayloadKind::escposText:
        return QStringLiteral("escpos");
    }
    // Reached only for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new kind has no name here.
    return {};
}

// Members are initialised in declaration order, so clock and ids must stay above reader, whose
// initialiser uses both.
struct ReaderFixture {
    FixedClock clock{QDateTime(QDate(2025, 3, 12), QTime(14, 35), Qt::LocalTime)};
    SequenceIdSource ids;
    KitchenPayloadReader reader{VenquilTicketMapper({}, clock, ids), KpPrintMapper({}, clock, ids), clock};

    // The lambdas capture the local r by reference, which works because the sink is used only
    // during this call. Default flags leave both sources on.
    Recorded process(const QByteArray& bytes, KitchenIntakeFlags flags = {}) {
        Recorded r;
        KitchenPayloadSink sink;
        sink.log = [&](const QString& line) { r.log << line; };
        sink.deliver = [&](const KitchenEvent& event) { r.events.push_back(event); };
        sink.raw = [&](const QByteArray& copy) {
            // The sink must get the payload exactly as it came in, not a stripped or decoded form.
            EXPECT_EQ(copy, bytes);
            ++r.raw;
        };
        sink.unrecognised = [&](const QByteArray& copy) {
            EXPECT_EQ(copy, bytes);
            ++r.unrecognised;
        };
        // The dropped flag tells that the source was switched off. It does not tell whether an
        // event followed: an envelope without usable lines is still reported as taken.
        sink.recognised = [&](KitchenPayloadKind kind, bool dropped) {
            r.recognised << kindName(kind) +
                                (dropped ? QStringLiteral(" dropped") : QStringLiteral(" taken"));
        };
        reader.process(bytes, QString::fromLatin1(kPeer), flags, sink);
        return r;
    }
};

} // namespace

TEST(KitchenPayloadReader, RecognisesEachKindOfPayload) {
    struct Case {
        const char* name;
        QByteArray bytes;
        KitchenIntakeFlags flags;
        int events;
        int raw;
        int unrecognised;
        QStringList log;
        QStringList recognised;
    };
    const QString peer = QString::fromLatin1(kPeer);
    // In the flags the first value switches the Venquil envelopes and the second the printer
    // payloads. Envelopes give no raw copy, while printer payloads and unreadable ones do, even
    // with the printer source off. The text ticket has no number, so it gets the fixed clock in
    // milliseconds; 1741786500000 matches 14:35 only where local time is one hour ahead of UTC on
    // that date.
    const std::vector<Case> cases = {
        {"envelope",
         kEnvelope,
         {},
         1,
         0,
         0,
         {QStringLiteral("Venquil-werkbon verwerkt van ") + peer},
         {"envelope taken"}},
        {"envelope, source off",
         kEnvelope,
         {false, true},
         0,
         0,
         0,
         {QStringLiteral("Venquil-envelope van ") + peer + QStringLiteral(" genegeerd (bron uit)")},
         {"envelope dropped"}},
        {"envelope without lines",
         R"({"venquil_kds":1,"ticket":{"lines":[]}})",
         {},
         0,
         0,
         0,
         {QStringLiteral("Venquil-envelope van ") + peer + QStringLiteral(" zonder bruikbare regels")},
         {"envelope taken"}},
        {"two KPPRINT documents",
         kTwoDocuments,
         {},
         2,
         1,
         0,
         {QStringLiteral("KPPRINT 1 verwerkt (1 regels) van ") + peer,
          QStringLiteral("KPPRINT 2 verwerkt (1 regels) van ") + peer},
         {"kpprint taken"}},
        {"KPPRINT, printer off",
         kTwoDocuments,
         {true, false},
         0,
         1,
         0,
         {QStringLiteral("KPPRINT van ") + peer + QStringLiteral(" genegeerd (printerbron uit)")},
         {"kpprint dropped"}},
        {"KPPRINT without active lines",
         "<KPPRINT><CONSEC>9</CONSEC></KPPRINT>",
         {},
         0,
         1,
         0,
         {QStringLiteral("KPPRINT 9: geen actieve regels")},
         {"kpprint taken"}},
        {"ESC/POS text",
         kText,
         {},
         1,
         1,
         0,
         {QStringLiteral("ESC/POS-tekstbon 1741786500000 verwerkt (1 regels) van ") + peer},
         {"escpos taken"}},
        // Still read as a ticket, and told as a dropped one (not as an unreadable payload).
        {"ESC/POS text, printer off",
         kText,
         {true, false},
         0,
         1,
         0,
         {QStringLiteral("ESC/POS-tekstbon van ") + peer + QStringLiteral(" genegeerd (printerbron uit)")},
         {"escpos dropped"}},
        {"not text, printer off",
         QByteArray(40, '\x01'),
         {true, false},
         0,
         1,
         1,
         {QStringLiteral("Onherkenbare payload van ") + peer +
          QStringLiteral(" (40 bytes) — genegeerd. Fragment: ") + QString(40, QChar(0x00B7))},
         {}},
        {"unreadable screen hello",
         R"({"venquil_kds_screen":1,"type":"hello")",
         {},
         0,
         1,
         1,
         {QStringLiteral("Onherkenbare payload van ") + peer +
          QStringLiteral(" (38 bytes) — genegeerd. Fragment: {\"venquil_kds_screen\":1,\"type\":\"hello\"")},
         {}},
        {"empty", QByteArray(), {}, 0, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case keeps ids and reader state from carrying over, so the order of
        // the cases does not matter.
        ReaderFixture f;
        const Recorded r = f.process(c.bytes, c.flags);
        EXPECT_EQ(static_cast<int>(r.events.size()), c.events);
        EXPECT_EQ(r.raw, c.raw);
        EXPECT_EQ(r.unrecognised, c.unrecognised);
        EXPECT_EQ(r.log, c.log);
        EXPECT_EQ(r.recognised, c.recognised);
    }
}

TEST(KitchenPayloadReader, AFailingDocumentOrEnvelopeIsLoggedAndTheRestGoesOn) {
    ReaderFixture f;
    // The undeclared entity makes the first document fail on its own. The logged fragment holds
    // just that document, not the whole payload.
    const QByteArray documents = "<KPPRINT><ITEM>&x;</ITEM></KPPRINT><KPPRINT><CONSEC>2</"
                                 "CONSEC><ITEM><NAME>Bier</NAME></ITEM></KPPRINT>";
    Recorded r = f.process(documents);
    ASSERT_EQ(r.events.size(), 1u);
    ASSERT_EQ(r.log.size(), 2);
    EXPECT_TRUE(r.log[0].startsWith(QStringLiteral("KPPRINT parse-fout van ") + QString::fromLatin1(kPeer) +
                                    QStringLiteral(": Ongeldige XML: ")));
    EXPECT_TRUE(r.log[0].endsWith(QStringLiteral(". Fragment: <KPPRINT><ITEM>&x;</ITEM></KPPRINT>")));

    for (const char* broken :
         {R"({"venquil_kds":1,)", R"({"venquil_kds":1,"ticket":{"lines":[{"quantity":"1"}]}})",
          R"(  ["venquil_kds"])"}) {
        SCOPED_TRACE(broken);
        r = f.process(broken);
        EXPECT_TRUE(r.events.empty());
        ASSERT_EQ(r.log.size(), 1);
        // The third input starts with spaces and is an array, so only the single log line is
        // required of it and not its wording.
        if (broken[0] == '{') {
            EXPECT_TRUE(r.log[0].startsWith(QStringLiteral("Venquil-envelope-fout van ") +
                                            QString::fromLatin1(kPeer)))
                << r.log[0].toStdString();
        }
    }
}

TEST(KitchenPayloadReader, SnippetCleansAndCuts) {
    // The ends are trimmed, each control character becomes a middle dot and a run of spaces
    // shrinks to one. The tab therefore gives a·b, and the byte 0x01 stands as a dot between
    // single spaces.
    EXPECT_EQ(KitchenPayloadReader::snippet(QStringLiteral("  a\tb \x01  c  ")), QStringLiteral("a·b · c"));
    const QString long1000(1000, QLatin1Char('x'));
    // The limit is 300 characters of text, with the ellipsis added on top; a text of exactly 300
    // is left whole, without an ellipsis.
    EXPECT_EQ(KitchenPayloadReader::snippet(long1000), QString(300, QLatin1Char('x')) + QStringLiteral("…"));
    const QString exactly300(300, QLatin1Char('y'));
    EXPECT_EQ(KitchenPayloadReader::snippet(exactly300), exactly300);
}

TEST(KitchenPayloadReader, TakesOutRealtimeStatusQueries) {
    struct Case {
        QByteArray chunk;
        int count;
        QByteArray rest;
    };
    // A query is the bytes 10 04 followed by a value from 1 to 8. With 0 or 9 the bytes stay in
    // the chunk, as does a query whose last byte has not arrived yet. Taking one out of the middle
    // joins the rest: ab, query, cd becomes abcd.
    const Case cases[] = {
        {QByteArray("\x10\x04\x01\x10\x04\x01", 6), 2, QByteArray()},
        {QByteArray("ab\x10\x04\x08"
                    "cd",
                    7),
         1, QByteArray("abcd")},
        {QByteArray("\x10\x04\x09", 3), 0, QByteArray("\x10\x04\x09", 3)},
        {QByteArray("\x10\x04\x00", 3), 0, QByteArray("\x10\x04\x00", 3)},
        {QByteArray("x\x10\x04", 3), 0, QByteArray("x\x10\x04", 3)},
        {QByteArray("plain"), 0, QByteArray("plain")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chunk.toHex().toStdString());
        // The function removes the queries from its argument in place, so it needs a copy of the
        // const case.
        QByteArray chunk = c.chunk;
        EXPECT_EQ(takeRealtimeStatusQueries(chunk), c.count);
        EXPECT_EQ(chunk, c.rest);
    }
    // The hello must start at the very first byte and have its key complete: one leading space or
    // a cut-off key is enough to refuse it, unlike the envelope check, which skips whitespace.
    EXPECT_TRUE(matchesKdsScreenHello(QByteArray(R"({"venquil_kds_screen":1})")));
    EXPECT_FALSE(matchesKdsScreenHello(QByteArray(R"( {"venquil_kds_screen":1})")));
    EXPECT_FALSE(matchesKdsScreenHello(QByteArray(R"({"venquil_kds_scr)")));
}

} // namespace kitchen_payload_reader_test
