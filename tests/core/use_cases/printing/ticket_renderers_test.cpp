/*
 * Checks the exact bytes that two ESC/POS renderers make from JSON print documents, one for gift
 * cards and one for order number tickets. The command constants and the giftCard helper put the
 * expected stream together by hand, and the tests compare it whole, so a change in text, layout or
 * command order fails them. Payload errors come in two kinds: text that is not JSON raises
 * Json::parse_error, and valid JSON of the wrong type raises TicketPayloadTypeError. Null or
 * absent keys are accepted and print a fallback or nothing.
 */
#include "core/use_cases/printing/ticket_renderers.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::ticket_renderers_test {
namespace {

// The lengths are spelled out because some commands contain a zero byte, at which a plain C string
// would stop; kLeft would lose its last byte.
const QByteArray kInit("\x1B\x40", 2);
const QByteArray kCentre("\x1B\x61\x01", 3);
const QByteArray kLeft("\x1B\x61\x00", 3);
const QByteArray kSmallOn("\x1B\x4D\x01", 3);
const QByteArray kSmallOff("\x1B\x4D\x00", 3);
// The last byte holds the width in its high and the height in its low four bits, each as the
// factor less one: 0x01 doubles the height, 0x11 doubles both and 0x77 makes both eight times as
// large.
const QByteArray kDoubleHeight("\x1D\x21\x01", 3);
const QByteArray kDoubleWidthHeight("\x1D\x21\x11", 3);
const QByteArray kEightTimes("\x1D\x21\x77", 3);
const QByteArray kNormalSize("\x1D\x21\x00", 3);
const QByteArray kBoldOn("\x1B\x45\x01", 3);
const QByteArray kBoldOff("\x1B\x45\x00", 3);
const QByteArray kBarcodeSetup("\x1D\x48\x02\x1D\x68\x50\x1D\x77\x02", 9);
const QByteArray kCode128("\x1D\x6B\x49", 3);
const QByteArray kCut("\x1D\x56\x42\x00", 4);

QByteArray line(const QByteArray& text) {
    return text + '\n';
}

// The payload is read as UTF-8, which the accented test texts need. The ids can be fixed because
// no expected ticket contains them.
PrintDocumentEntry document(const QString& type, const char* payload) {
    return {QStringLiteral("doc-1"), type, QStringLiteral("ref-1"), QString::fromUtf8(payload), QDateTime()};
}

// A gift-card ticket as the printer receives it.
QByteArray giftCard(const QByteArray& shop, const QByteArray& code, const QByteArray& barcode, int dashes,
                    const QByteArray& value, const QByteArray& validity) {
    const QByteArray dashLine = line(QByteArray(dashes, '-'));
    QByteArray bytes = kInit + kCentre;
    // An empty shop drops its line, whereas an empty code further on still prints as a blank line
    // in large type.
    if (!shop.isEmpty())
        bytes += line(shop);
    bytes += kDoubleHeight + kBoldOn + line("KADOBON") + kNormalSize + kBoldOff + kLeft + dashLine;
    bytes += kCentre + kDoubleWidthHeight + kBoldOn + line(code) + kNormalSize + kBoldOff;
    // An empty barcode drops the whole block, setup included. Otherwise one byte gives the length
    // of the data: {BABCDEFGHJKLM is 14 long, the selector {B plus 12 characters of code.
    if (!barcode.isEmpty())
        bytes += kBarcodeSetup + kCode128 + char(barcode.size()) + barcode + '\n';
    bytes += kLeft + dashLine + line("Waarde:      " + value) + line(validity) + dashLine;
    bytes += kCentre + line("Bewaar dit ticket als bewijs") + kSmallOn + line("Inwisselbaar bij de kassa") +
             kSmallOff + QByteArray(4, '\n') + kCut;
    return bytes;
}

TEST(TicketRenderersTest, RendersGiftCardTickets) {
    struct Case {
        const char* name;
        const char* payload;
        QTimeZone zone;
        QByteArray expected;
    };
    const QTimeZone utc(QByteArrayLiteral("UTC"));
    const QTimeZone threeAhead(3 * 3600);
    // 22:30 UTC is 01:30 on 1 January 2028 three hours ahead, so the renderer's zone decides which
    // date is printed.
    const char* full =
        R"({"code":"ABCD-EFGH-JKLM","initialValueCents":2500,"shopName":"Café Één","expiresAt":"2027-12-31T22:30:00Z","targetId":"t"})";
    // The code prints with its dashes but is encoded without them, so a code of dashes only leaves
    // nothing to encode. In print € vanishes, ß becomes ss and a character beyond the BMP becomes
    // a question mark. The barcode is judged on the code as given: ÄBCD-€ÉF-ß12 gets none although
    // its printed form is plain ASCII. Amounts have no thousands separator, so 123456 cents print
    // as 1234,56.
    const std::vector<Case> cases = {
        {"full ticket at UTC", full, utc,
         giftCard("Cafe Een", "ABCD-EFGH-JKLM", "{BABCDEFGHJKLM", 42, "25,00", "Geldig t/m: 31-12-2027")},
        {"expiry three hours ahead of UTC falls on the next day", full, threeAhead,
         giftCard("Cafe Een", "ABCD-EFGH-JKLM", "{BABCDEFGHJKLM", 42, "25,00", "Geldig t/m: 01-01-2028")},
        {"expiry in the device's own zone", full, QTimeZone::systemTimeZone(),
         giftCard("Cafe Een", "ABCD-EFGH-JKLM", "{BABCDEFGHJKLM", 42, "25,00", "Geldig t/m: 31-12-2027")},
        {"empty payload", "{}", utc, giftCard("", "", "", 42, "0,00", "Geldigheid: onbeperkt")},
        {"nulls count as absent",
         R"({"code":null,"initialValueCents":null,"shopName":null,"expiresAt":null,"charsPerLine":null})",
         utc, giftCard("", "", "", 42, "0,00", "Geldigheid: onbeperkt")},
        {"narrow paper, unparseable expiry, code of dashes only",
         R"({"code":"--","initialValueCents":123456,"charsPerLine":32,"expiresAt":"eind 2027"})", utc,
         giftCard("", "--", "", 32, "1234,56", "Geldigheid: onbeperkt")},
        {"a code outside printable ASCII is printed as printer text, without a barcode",
         R"({"code":"ÄBCD-€ÉF-ß12"})", utc,
         giftCard("", "ABCD-EF-ss12", "", 42, "0,00", "Geldigheid: onbeperkt")},
        {"a code with a character beyond the BMP", R"({"code":"AB😀C"})", utc,
         giftCard("", "AB?C", "", 42, "0,00", "Geldigheid: onbeperkt")},
        {"a control character leaves the barcode out", "{\"code\":\"AB\\tCD\"}", utc,
         giftCard("", "AB\tCD", "", 42, "0,00", "Geldigheid: onbeperkt")},
        {"a brace in the code is doubled in the barcode data", R"({"code":"A{B} ~"})", utc,
         giftCard("", "A{B} ~", "{BA{{B} ~", 42, "0,00", "Geldigheid: onbeperkt")},
        {"absurd width is bounded", R"({"charsPerLine":100000000})", utc,
         giftCard("", "", "", kGiftCardMaxCharsPerLine, "0,00", "Geldigheid: onbeperkt")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GiftCardEscPosRenderer renderer(c.zone);
        // The transport does not change the expected bytes: this loop renders for sunmiInternal
        // and the next test for network, both against the same helper.
        const PrintRenderPayload rendered =
            renderer.render(document(QStringLiteral("gift_card"), c.payload), PrintTransport::sunmiInternal);
        EXPECT_EQ(rendered.bytes, c.expected);
        EXPECT_EQ(rendered.contentType, QStringLiteral("application/vnd.esc-pos"));
    }
}

TEST(TicketRenderersTest, BarcodeLengthFitsItsLengthByte) {
    const GiftCardEscPosRenderer renderer(QTimeZone(QByteArrayLiteral("UTC")));
    // The selector "{B" counts in the length.
    const QByteArray longest(253, 'A');
    // One character more would make 256, which no longer fits the byte, so the barcode is left out
    // and the code is still printed as text.
    const QByteArray tooLong(254, 'A');
    const auto render = [&](const QByteArray& code) {
        const QByteArray payload = "{\"code\":\"" + code + "\"}";
        return renderer
            .render(document(QStringLiteral("gift_card"), payload.constData()), PrintTransport::network)
            .bytes;
    };
    EXPECT_EQ(render(longest), giftCard("", longest, "{B" + longest, 42, "0,00", "Geldigheid: onbeperkt"));
    EXPECT_EQ(render(tooLong), giftCard("", tooLong, "", 42, "0,00", "Geldigheid: onbeperkt"));
}

TEST(TicketRenderersTest, RefusesGiftCardKeysOfAnotherType) {
    const GiftCardEscPosRenderer renderer;
    // The first two payloads are not objects; the others have one key of the wrong type. Nothing
    // is converted: the string "2500" and the fraction 25.5 are both refused as amounts, whereas
    // null passes as absent.
    const std::vector<const char*> payloads = {
        "[]",
        R"("KADO")",
        R"({"code":1234})",
        R"({"initialValueCents":"2500"})",
        R"({"initialValueCents":25.5})",
        R"({"shopName":["Cafe"]})",
        R"({"expiresAt":20271231})",
        R"({"charsPerLine":true})",
    };
    for (const char* payload : payloads) {
        SCOPED_TRACE(payload);
        EXPECT_THROW(renderer.render(document(QStringLiteral("gift_card"), payload), PrintTransport::network),
                     TicketPayloadTypeError);
    }
    EXPECT_THROW(renderer.render(document(QStringLiteral("gift_card"), "{code"), PrintTransport::network),
                 Json::parse_error);
}

TEST(TicketRenderersTest, RendersOrderNumberTickets) {
    // The blank line before the large type belongs to the head, so it is printed even when there
    // is no number.
    const QByteArray head =
        kInit + kCentre + kBoldOn + line("ORDERNUMMER") + kBoldOff + "\n" + kEightTimes + kBoldOn;
    const QByteArray tail = kNormalSize + kBoldOff + kLeft + QByteArray(3, '\n') + kCut;
    struct Case {
        const char* payload;
        QByteArray expected;
    };
    // The number may be an integer or a string. When it is null or absent the ticket still goes
    // out and is cut, with nothing between head and tail.
    const std::vector<Case> cases = {
        {R"({"orderNumber":42,"targetId":"t"})", head + line("42") + tail},
        {R"({"orderNumber":"A-7"})", head + line("A-7") + tail},
        {R"({"orderNumber":null})", head + tail},
        {R"({})", head + tail},
    };
    const OrderNumberTicketEscPosRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        const PrintRenderPayload rendered = renderer.render(
            document(QStringLiteral("order_number_ticket"), c.payload), PrintTransport::network);
        EXPECT_EQ(rendered.bytes, c.expected);
        EXPECT_EQ(rendered.contentType, QStringLiteral("application/vnd.esc-pos"));
    }
    // [42] is valid JSON but not an object. In the check after it, 4 2 has text behind the first
    // value, which the parser rejects.
    EXPECT_THROW(
        renderer.render(document(QStringLiteral("order_number_ticket"), "[42]"), PrintTransport::network),
        TicketPayloadTypeError);
    EXPECT_THROW(
        renderer.render(document(QStringLiteral("order_number_ticket"), "4 2"), PrintTransport::network),
        Json::parse_error);
}

TEST(TicketRenderersTest, ChoosesDocumentTypes) {
    // This local hides the giftCard helper inside the test.
    const GiftCardEscPosRenderer giftCard;
    const OrderNumberTicketEscPosRenderer orderNumber;
    struct Case {
        const char* type;
        bool giftCard;
        bool orderNumber;
    };
    // order_ticket resembles order_number_ticket, so a loose match on the name would fail here.
    const std::vector<Case> cases = {
        {"gift_card", true, false},
        {"order_number_ticket", false, true},
        {"receipt", false, false},
        {"order_ticket", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(giftCard.canRenderType(QString::fromLatin1(c.type)), c.giftCard);
        EXPECT_EQ(orderNumber.canRenderType(QString::fromLatin1(c.type)), c.orderNumber);
    }
}

} // namespace
} // namespace venquil::ticket_renderers_test
