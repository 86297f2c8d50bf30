/*
 * Checks the bytes that sale receipts, bills and return receipts send to a thermal printer, and
 * which payloads and document types the renderers accept. Expected output is put together from
 * small helpers that pad text to 40 columns and from the control sequences below, so a difference
 * of one space or one command fails a test. Payloads go in as JSON text inside a print document,
 * as the renderers decode them themselves. The logo tests wrap raster data around an otherwise
 * unchanged receipt, and the last test looks at the text lines of a return receipt before any
 * printer commands are added.
 */
#include "core/use_cases/printing/receipt_renderers.h"

#include "core/printing/escpos_raster.h"
#include "core/use_cases/printing/receipt_thermal_text_layout.h"
#include "core/use_cases/printing/retour_receipt_layout.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace venquil::receipt_renderers_test {
namespace {

// --- ESC/POS commands as the receipt printer contract lists them ---
const QByteArray kInit("\x1B\x40", 2);
const QByteArray kCentre("\x1B\x61\x01", 3);
// The length is given explicitly in these constants because several contain a zero byte, at which
// a plain C string would end.
const QByteArray kLeft("\x1B\x61\x00", 3);
const QByteArray kSmallOn("\x1B\x4D\x01", 3);
const QByteArray kSmallOff("\x1B\x4D\x00", 3);
// Double height together with bold, and the matching pair that switches both off. The return
// receipt uses the double height command by itself.
const QByteArray kLargeOn("\x1D\x21\x01\x1B\x45\x01", 6);
const QByteArray kLargeOff("\x1D\x21\x00\x1B\x45\x00", 6);
const QByteArray kDoubleHeight("\x1D\x21\x01", 3);
const QByteArray kNormalSize("\x1D\x21\x00", 3);
const QByteArray kLf("\x0A", 1);
const QByteArray kCut("\x1D\x56\x42\x10", 4);

QByteArray sp(int n) {
    return QByteArray(n, ' ');
}

QByteArray line(const QByteArray& text) {
    return text + '\n';
}

// Left and right text with the gap filled to 40 characters.
QByteArray row(const QByteArray& left, const QByteArray& right) {
    return line(left + sp(40 - static_cast<int>(left.size() + right.size())) + right);
}

QByteArray rule(char c) {
    return line(QByteArray(40, c));
}

// The payload is read as UTF-8, which matters for the accented brand line. The document's own time
// stays invalid, so a date in the output can come only from the payload.
PrintDocumentEntry document(const QString& type, const char* payload,
                            const QString& referenceId = QString()) {
    return {QStringLiteral("doc-1"), type, referenceId, QString::fromUtf8(payload), QDateTime()};
}

// Compares complete output, from the initialisation to the cut, so separators and blank lines
// count as well as text.
TEST(ReceiptRenderersTest, RendersSmallReceiptsAndBillsToExactBytes) {
    struct Case {
        const char* name;
        const char* type;
        const char* payload;
        const char* referenceId;
        QByteArray expected;
    };
    // Centring follows from the width of 40: "Cafe" gets (40 - 4) / 2 = 18 spaces and "PROFORMA"
    // 16. The accent is dropped for the printer, and a sale id is cut to eight characters, so
    // abcdef123456 prints as abcdef12. The card slip lines sit in a JSON string within the JSON
    // payload and need decoding a second time. Without a sale id the bill takes the document's
    // reference; without either, the line feed, rule and reference row all disappear.
    const std::vector<Case> cases = {
        {"receipt with brand line, card payment and sale reference", "receipt",
         R"({"header":{"brandLines":["Café"]},"lines":[],"totals":{"totalCents":250},
             "payments":[{"paymentMethodId":"card","amountCents":250,
               "providerExternalReferenceJson":"{\"provider\":\"ccv_its\",\"customerReceiptLines\":[\"AUTH 1\"]}"}],
             "saleId":"abcdef123456"})",
         "", //
         kInit + kLargeOn + line(sp(18) + "Cafe") + kLargeOff + rule('-') + row("Datum/tijd: ", "") +
             rule('-') + rule('-') + row("Totaal:", "2,50") + rule('-') + row("Pin:", "2,50") + rule('-') +
             kSmallOn + line("AUTH 1") + kSmallOff + rule('-') + kLf + rule('-') + row("Ref:", "abcdef12") +
             kCut},
        {"bill with banner in large print and the order id as reference", "bill",
         R"({"lines":[],"totals":{"totalCents":0},"proformaBanner":"PROFORMA","table":{"name":"T4"}})",
         "order-1",
         kInit + rule('-') + row("Datum/tijd: ", "") + line("") + kLargeOn + line(sp(16) + "PROFORMA") +
             kLargeOff + line("") + row("Tafel:", "T4") + rule('-') + rule('-') + row("Totaal:", "0,00") +
             kLf + rule('-') + row("Ref:", "order-1") + kCut},
        {"receipt without any reference ends in the cut", "receipt",
         R"({"lines":[],"totals":{"totalCents":5}})", "",
         kInit + rule('-') + row("Datum/tijd: ", "") + rule('-') + rule('-') + row("Totaal:", "0,05") + kCut},
    };
    const ReceiptEscPosRenderer renderer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PrintRenderPayload payload = renderer.render(
            document(QString::fromLatin1(c.type), c.payload, QString::fromLatin1(c.referenceId)),
            PrintTransport::network);
        EXPECT_EQ(payload.bytes, c.expected);
        EXPECT_EQ(payload.contentType, QStringLiteral("application/vnd.escpos"));
    }
}

TEST(ReceiptRenderersTest, PrintsLogosCentredAroundTheText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Wider than both raster widths, so the picture has to be scaled down for 384 as well as for
    // 512 dots.
    QImage image(600, 3, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 0, 255));
    const QString logo = dir.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(image.save(logo, "PNG"));
    const QString missing = dir.filePath(QStringLiteral("missing.png"));
    const auto raster384 = buildEscPosRasterFromImageFile(logo, 384);
    const auto raster512 = buildEscPosRasterFromImageFile(logo, 512);
    ASSERT_TRUE(raster384 && raster512);
    // If both rasters were equal, the cases below could not tell which paper width was used.
    ASSERT_NE(*raster384, *raster512);

    const ReceiptEscPosRenderer renderer;
    // Merges at the top level of the payload, so header, footer and format are added while the
    // empty lines and the total remain.
    const auto renderWith = [&](const Json& extra) {
        Json payload = Json::parse(R"({"lines":[],"totals":{"totalCents":5}})");
        payload.update(extra);
        return renderer
            .render(document(QStringLiteral("receipt"), payload.dump().c_str()), PrintTransport::usb)
            .bytes;
    };
    const QByteArray plain = renderWith(Json::object());
    // The bytes between the initialisation and the cut of a receipt without logos. The expected
    // results place the logos around this part, so it must come back unchanged.
    const QByteArray body = plain.mid(kInit.size(), plain.size() - kInit.size() - kCut.size());
    ASSERT_EQ(kInit + body + kCut, plain);

    struct Case {
        const char* name;
        Json extra;
        QByteArray expected;
    };
    // The header logo comes right after the initialisation and is followed by a line feed; the
    // footer logo has its line feed in front and ends just before the cut. Alignment goes back to
    // left after a logo, otherwise the text after the header would be centred too. Without a paper
    // width the 512 dots of 80 mm paper apply. A missing file or blank path gives exactly the
    // receipt without logos, with no stray line feed.
    const std::vector<Case> cases = {
        {"header logo on 80 mm paper",
         {{"header", {{"logoPath", logo}}}},
         kInit + kCentre + *raster512 + kLeft + kLf + body + kCut},
        {"footer logo on 58 mm paper",
         {{"footer", {{"logoPath", logo}}}, {"format", {{"paperWidthMm", 58}}}},
         kInit + body + kLf + kCentre + *raster384 + kLeft + kCut},
        {"both logos",
         {{"header", {{"logoPath", logo}}}, {"footer", {{"logoPath", logo}}}},
         kInit + kCentre + *raster512 + kLeft + kLf + body + kLf + kCentre + *raster512 + kLeft + kCut},
        {"a missing file is left out",
         {{"header", {{"logoPath", missing}}}, {"footer", {{"logoPath", "  "}}}},
         plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(renderWith(c.extra), c.expected);
    }
}

TEST(ReceiptRenderersTest, ReadsLogoPathsAndRasterWidth) {
    struct PathCase {
        const char* payload;
        std::optional<QString> header;
    };
    // Blank paths count as absent, but a usable path is returned with its spaces, not trimmed. A
    // number as path, or a header that is no object, gives nothing instead of an error.
    const std::vector<PathCase> paths = {
        {R"({"header":{"logoPath":" /logos/a.png "}})", QStringLiteral(" /logos/a.png ")},
        {R"({"header":{"logoPath":"   "}})", std::nullopt},
        {R"({"header":{"logoPath":12}})", std::nullopt},
        {R"({"header":"/logos/a.png"})", std::nullopt},
        {R"({"footer":{"logoPath":"/logos/a.png"}})", std::nullopt},
    };
    for (const PathCase& c : paths) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(ReceiptEscPosRenderer::logoPath(Json::parse(c.payload), "header"), c.header);
    }

    struct WidthCase {
        const char* payload;
        int dots;
    };
    // Whole numbers from 1 up to 79 give the narrow raster; 80, zero and a missing value give the
    // wide one. The type counts too: 58.0 and "58" are not whole numbers in the JSON, so they fall
    // back to 512 although the value looks like 58.
    const std::vector<WidthCase> widths = {
        {R"({"format":{"paperWidthMm":58}})", 384},
        {R"({"format":{"paperWidthMm":1}})", 384},
        {R"({"format":{"paperWidthMm":79}})", 384},
        {R"({"format":{"paperWidthMm":80}})", 512},
        {R"({"format":{"paperWidthMm":0}})", 512},
        {R"({"format":{"paperWidthMm":58.0}})", 512},
        {R"({"format":{"paperWidthMm":"58"}})", 512},
        {R"({"format":{}})", 512},
        {R"({})", 512},
    };
    for (const WidthCase& c : widths) {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(ReceiptEscPosRenderer::rasterWidthDots(Json::parse(c.payload)), c.dots);
    }
}

// Separates two kinds of failure: valid JSON of the wrong shape gives a payload error with a fixed
// message, and text that cannot be parsed gives the JSON library's own exception.
TEST(ReceiptRenderersTest, RefusesUnusablePayloads) {
    struct Case {
        const PrintDocumentRenderer* renderer;
        const char* type;
        const char* payload;
        const char* message;
    };
    const ReceiptEscPosRenderer receipt;
    const RetourReceiptEscPosRenderer retour;
    const std::vector<Case> cases = {
        {&receipt, "receipt", "[1,2]", "print.invalid_payload: Receipt payload must be an object."},
        {&receipt, "bill", R"({"lines":[]})",
         "print.invalid_payload: Missing lines/totals in receipt payload."},
        {&retour, "retour_receipt", R"("text")",
         "print.invalid_payload: Retour-bon payload moet een object zijn."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload);
        try {
            c.renderer->render(document(QString::fromLatin1(c.type), c.payload), PrintTransport::network);
            // Reached when render returns normally; without this line a payload that is wrongly
            // accepted would pass the test unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ReceiptPayloadStateError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    // Text that is no JSON fails with the decoder's own error.
    EXPECT_THROW(receipt.render(document(QStringLiteral("receipt"), "{lines"), PrintTransport::network),
                 Json::parse_error);
    EXPECT_THROW(retour.render(document(QStringLiteral("retour_receipt"), ""), PrintTransport::network),
                 Json::parse_error);
}

// The two renderers share no type, and the comparison is case-sensitive: "Receipt" is refused by
// both.
TEST(ReceiptRenderersTest, ChoosesDocumentTypes) {
    const ReceiptEscPosRenderer receipt;
    const RetourReceiptEscPosRenderer retour;
    struct Case {
        const char* type;
        bool receipt;
        bool retour;
    };
    const std::vector<Case> cases = {
        {"receipt", true, false},    {"bill", true, false},     {"retour_receipt", false, true},
        {"gift_card", false, false}, {"Receipt", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(receipt.canRenderType(QString::fromLatin1(c.type)), c.receipt);
        EXPECT_EQ(retour.canRenderType(QString::fromLatin1(c.type)), c.retour);
    }
}

TEST(ReceiptRenderersTest, RendersReturnReceiptWithNegativeAmounts) {
    // Among the lines is a string that is no line at all, which has to be skipped without
    // disturbing the lines around it. The refund reference is JSON in a string again, with spaces
    // around the transaction id that must be trimmed.
    const char* payload = R"({
        "retourReceiptNumber":7,"retourReceiptSeries":"kassa","deviceNumber":2,
        "originReceiptNumber":12,"originDeviceNumber":3,"createdAt":"2026-03-10T11:05:00Z",
        "cashier":{"displayName":"Anna"},"deviceLabel":"Kassa 2","customerName":"Jansen",
        "retourReason":" Verkeerd besteld ",
        "lines":[
          {"name":"Cola","quantity":-2,"unitPriceCents":250,"totalCents":-500,"taxRatePercentBasisPoints":0},
          {"name":"Citroen","quantity":-1,"unitPriceCents":0,"totalCents":0,"onderArtikel":true},
          "not a line",
          {"name":"Cola","quantity":-2,"unitPriceCents":250,"totalCents":-500,"taxRatePercentBasisPoints":0}],
        "totalCents":-1000,"paymentMethodId":"card","paymentProvider":"multisafepay",
        "providerExternalReferenceJson":"{\"merchantOrderId\":\"MO-1\",\"refundTransactionId\":\" RT-9 \"}",
        "saleId":"retour-sale-123"})";
    // The three columns are 22, 10 and 8 wide, together the 40 of a line. Quantity and total keep
    // their minus sign, while the unit price stays positive.
    const QByteArray cola =
        line(QByteArray("-2 x Cola").leftJustified(22) + QByteArray("@ 2,50").rightJustified(10) +
             QByteArray("-5,00").rightJustified(8));
    // A line marked onderArtikel is indented by two spaces within the first column, so the price
    // columns stay in place.
    const QByteArray citroen =
        line(QByteArray("  -1 x Citroen").leftJustified(22) + QByteArray("@ 0,00").rightJustified(10) +
             QByteArray("0,00").rightJustified(8));
    // The series "kassa" puts the register before the number, so number 7 of register 2 becomes
    // 2-7. The original sale came from register 3 and has no series, so it prints as 12 with the
    // register in brackets. The time 11:05 UTC is printed as local time, 12:05. The reference
    // comes from the sale id, cut to retour-s, and not from the document's "other". Unlike on a
    // sale receipt, the line feed comes after the reference.
    const QByteArray expected =
        kInit + kDoubleHeight + rule('=') + kNormalSize + kDoubleHeight + line(sp(15) + "RETOUR BON") +
        kNormalSize + kDoubleHeight + rule('=') + kNormalSize + row("Bonnr:", "2-7") +
        row("Correctie op bon:", "12 (kassa 3)") + row("Datum/tijd:", "10-03-2026  12:05") +
        row("Kassier:", "Anna | Kassa 2") + line("") + line(sp(17) + "Jansen") + line("") +
        row("Reden:", "Verkeerd besteld") + rule('-') + cola + citroen + cola + rule('-') +
        row("Totaal retour:", "-10,00") + rule('-') + row("Pin retour:", "-10,00") + rule('-') +
        line(QByteArray("PIN Retour (MultiSafepay)").leftJustified(40)) + row("Order ref.:", "MO-1") +
        row("Transactie:", "RT-9") + rule('=') + rule('-') + row("Ref:", "retour-s") + kLf + kCut;

    const RetourReceiptEscPosRenderer renderer;
    const PrintRenderPayload rendered =
        renderer.render(document(QStringLiteral("retour_receipt"), payload, QStringLiteral("other")),
                        PrintTransport::network);
    EXPECT_EQ(rendered.bytes, expected);
    EXPECT_EQ(rendered.contentType, QStringLiteral("application/vnd.escpos"));
}

// Works on the text lines alone, which lets a case name just the rows it is about instead of the
// full output.
TEST(ReceiptRenderersTest, LaysOutReturnReceiptVariants) {
    struct Case {
        const char* name;
        const char* payload;
        QStringList present;
        QStringList absentPrefixes;
    };
    // The layout returns lines without a line end, so the newline that row() adds is taken off
    // again.
    const auto rowText = [](const char* left, const char* right) {
        return QString::fromLatin1(row(left, right)).chopped(1);
    };
    // A register is mentioned for the original sale only when it is known and differs from the
    // current one; with the series "kassa" it becomes part of the number, 3-12. An unknown payment
    // method is treated as cash. A MultiSafepay reference that cannot be decoded leaves out the
    // whole block, while one that decodes to blank values keeps the heading and drops the rows. A
    // missing total prints as 0,00.
    const std::vector<Case> cases = {
        {"sale of another register without origin series",
         R"({"deviceNumber":2,"originReceiptNumber":12,"originDeviceNumber":3})",
         {rowText("Correctie op bon:", "12 (kassa 3)")},
         {QStringLiteral("Bonnr:")}},
        {"sale of another register in the offline series",
         R"({"deviceNumber":2,"originReceiptNumber":12,"originDeviceNumber":3,"originReceiptSeries":"kassa"})",
         {rowText("Correctie op bon:", "3-12")},
         {}},
        {"sale of this register",
         R"({"deviceNumber":3,"originReceiptNumber":12,"originDeviceNumber":"3"})",
         {rowText("Correctie op bon:", "12")},
         {}},
        {"origin register unknown",
         R"({"deviceNumber":3,"originReceiptNumber":12})",
         {rowText("Correctie op bon:", "12")},
         {}},
        {"online refund",
         R"({"paymentMethodId":"online","totalCents":-250})",
         {rowText("Online retour:", "-2,50"), rowText("Totaal retour:", "-2,50")},
         {}},
        {"unknown method refunds in cash",
         R"({"paymentMethodId":"voucher","totalCents":-250})",
         {rowText("Contant retour:", "-2,50")},
         {QStringLiteral("Pin retour"), QStringLiteral("Datum/tijd:"), QStringLiteral("Kassier:"),
          QStringLiteral("Reden:")}},
        {"unreadable MultiSafepay reference adds nothing",
         R"({"paymentMethodId":"card","paymentProvider":"multisafepay","providerExternalReferenceJson":"{oops"})",
         {rowText("Pin retour:", "0,00")},
         {QStringLiteral("PIN Retour")}},
        {"MultiSafepay block without references",
         R"({"paymentProvider":"multisafepay","providerExternalReferenceJson":"{\"merchantOrderId\":\" \"}"})",
         {QStringLiteral("PIN Retour (MultiSafepay)").leftJustified(40)},
         {QStringLiteral("Order ref."), QStringLiteral("Transactie")}},
        {"reference falls back to the document", R"({})", {rowText("Ref:", "fallbac")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList lines =
            buildRetourReceiptThermalTextLines(Json::parse(c.payload), QStringLiteral("fallbac"));
        // Looks for a complete line, so the padding between label and value is checked too.
        for (const QString& expected : c.present)
            EXPECT_TRUE(lines.contains(expected)) << expected.toStdString();
        // Rows that must be absent are matched by how they start, whatever value they would have
        // shown.
        for (const QString& prefix : c.absentPrefixes) {
            for (const QString& text : lines)
                EXPECT_FALSE(text.startsWith(prefix)) << text.toStdString();
        }
    }
}

} // namespace
} // namespace venquil::receipt_renderers_test
