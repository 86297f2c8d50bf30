/*
 * Checks that a print document with a JSON payload becomes a fixed byte sequence: set-up commands,
 * one feed-terminated text line per list element, then closing feeds and a cut. The cases compare
 * the whole byte array, so a missing or extra byte fails as well. Valid JSON of an unexpected
 * shape still gives a ticket, only with an empty body, while text that is not JSON throws.
 */
#include "core/use_cases/printing/ccv_its_terminal_receipt_renderer.h"

#include "core/json/qt_json.h"

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace ccv_its_terminal_receipt_renderer_test {

namespace {

PrintDocumentEntry terminalReceipt(const QString& payloadJson) {
    return {QStringLiteral("doc-1"), QStringLiteral("ccv_its_terminal_receipt"), QStringLiteral("attempt-1"),
            payloadJson, QDateTime::fromSecsSinceEpoch(1'800'000'000)};
}

// Appends byte by byte, so the 0 in the set-up sequence is kept as data; built from a plain C
// string, the array would end before it.
QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int value : values)
        bytes.append(char(value));
    return bytes;
}

const QByteArray kSetUp = bytesOf({27, 64, 27, 97, 0});
const QByteArray kEnd = bytesOf({10, 10, 10, 29, 86, 1});

} // namespace

TEST(CcvItsTerminalReceiptRendererTest, RendersThePayloadLines) {
    struct Case {
        const char* name;
        QString payload;
        QByteArray body; // between the set-up commands and the closing feeds and cut
    };
    // An empty element still gets its own feed: the padded Café line followed by "" ends in two
    // feeds.
    const std::vector<Case> cases = {
        {"two lines", R"({"lines":["BETALING","Totaal 12,50"]})", QByteArray("BETALING\nTotaal 12,50\n")},
        {"UTF-8, blanks and empty lines kept as they are", R"({"lines":["  Café €  ",""]})",
         QString::fromUtf8("  Café €  \n\n").toUtf8()},
        {"other elements in their text form", R"({"lines":[5,null,true,"x"]})",
         QByteArray("5\nnull\ntrue\nx\n")},
        {"a JSON array", R"(["BETALING"])", QByteArray()},
        {"an object without lines", R"({"regels":["BETALING"]})", QByteArray()},
        {"lines that are no list", R"({"lines":"BETALING"})", QByteArray()},
        {"a JSON text", R"("BETALING")", QByteArray()},
    };
    const CcvItsTerminalReceiptRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRenderPayload payload =
            renderer.render(terminalReceipt(c.payload), PrintTransport::network);
        EXPECT_EQ(payload.bytes, kSetUp + c.body + kEnd);
        EXPECT_EQ(payload.contentType, "application/vnd.escpos");
        // The transport does not change the bytes.
        EXPECT_EQ(renderer.render(terminalReceipt(c.payload), PrintTransport::sunmiInternal), payload);
    }
}

TEST(CcvItsTerminalReceiptRendererTest, TwoLinesGiveTheExactTicketBytes) {
    const CcvItsTerminalReceiptRenderer renderer;
    const auto payload = renderer.render(terminalReceipt(R"({"lines":["AB","C"]})"), PrintTransport::network);
    // Spelled out in full, so a mistake in the shared constants shows up here. Of the four 10s
    // after 'C', the first ends that line and the other three are the closing feeds.
    EXPECT_EQ(payload.bytes, bytesOf({27, 64, 27, 97, 0, 'A', 'B', 10, 'C', 10, 10, 10, 10, 29, 86, 1}));
    EXPECT_EQ(CcvItsTerminalReceiptRenderer::buildEscPosBytes({}), kSetUp + kEnd);
}

TEST(CcvItsTerminalReceiptRendererTest, APayloadThatIsNoJsonFails) {
    const CcvItsTerminalReceiptRenderer renderer;
    EXPECT_THROW(renderer.render(terminalReceipt(QStringLiteral("lines: BETALING")), PrintTransport::network),
                 Json::parse_error);
}

TEST(CcvItsTerminalReceiptRendererTest, RendersOnlyTerminalReceipts) {
    const CcvItsTerminalReceiptRenderer renderer;
    EXPECT_TRUE(renderer.canRenderType(QStringLiteral("ccv_its_terminal_receipt")));
    // The type is compared exactly: different case, a leading blank, a shorter name and an empty
    // one are all refused.
    for (const char* type : {"receipt", "CCV_ITS_TERMINAL_RECEIPT", " ccv_its_terminal_receipt", ""})
        EXPECT_FALSE(renderer.canRenderType(QString::fromLatin1(type))) << type;
}

} // namespace ccv_its_terminal_receipt_renderer_test
