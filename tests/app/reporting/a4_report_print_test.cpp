// The A4 report: the PDF the renderer writes (read back: one A4 page, its title and its text lines) and
// what the print orchestrator records when the A4 transport refuses the delivery.

#include "core/database/app_database.h"
#include "core/json/qt_json.h"
#include "core/printing/print_document_types.h"
#include "core/printing/print_targets.h"
#include "core/repositories/printing/print_document_enqueue.h"
#include "core/repositories/printing/print_journal_repository.h"
#include "core/repositories/printing/print_target_repository.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/pdf/a4_report_pdf_renderer.h"
#include "services/printing/a4_report_not_supported_print_adapter.h"
#include "services/printing/print_orchestrator.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoroTask>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

using namespace venquil;

namespace a4_report_print_test {

using venquil::testing::TempAppDatabase;

// What a PDF of the renderer holds, read back from its bytes.
struct PdfReadBack {
    // Counts page objects, not the page tree that holds them.
    int pages = 0;
    // The text between the brackets of the first media box, trimmed; empty when there is none.
    QString mediaBox;
    QString title;
    QStringList lines; // one per text block, in drawing order
};

// The text of the first FlateDecode stream after `from`, inflated.
QByteArray inflatedStream(const QByteArray& pdf, qsizetype from) {
    // "stream\n" is also the tail of "endstream\n", so `from` has to lie after the end of any
    // earlier stream. The caller passes the position of a filter entry, which stands in the
    // dictionary just before its own data.
    const qsizetype start = pdf.indexOf("stream\n", from);
    const qsizetype end = pdf.indexOf("endstream", start);
    if (start < 0 || end < 0)
        return {};
    // 7 is the length of "stream\n", so the data starts right after the line break.
    const QByteArray deflated = pdf.mid(start + 7, end - start - 7);
    // qUncompress wants the expected size up front; a generous bound is enough.
    QByteArray sized(4, '\0');
    const quint32 bound = 16u << 20;
    // Writes the bound as four bytes, highest first, the header qUncompress reads before the data.
    // 16 MiB is 0x01000000, so the bytes are 01 00 00 00.
    for (int i = 0; i < 4; ++i)
        sized[i] = static_cast<char>((bound >> (24 - 8 * i)) & 0xFF);
    // FlateDecode data is a zlib stream, which is what qUncompress takes after that header. Data
    // it cannot inflate gives an empty array, and the read-back then has no lines.
    return qUncompress(sized + deflated);
}

// The glyph-to-character map of the font's ToUnicode table (ranges and single entries).
std::map<uint, QString> toUnicodeMap(const QByteArray& pdf) {
    std::map<uint, QString> map;
    const qsizetype at = pdf.indexOf("begincmap");
    const QString cmap = QString::fromLatin1(pdf.mid(at, pdf.indexOf("endcmap", at) - at));
    const auto hex = [](const QString& h) { return h.toUInt(nullptr, 16); };
    // Matches a range with a list of characters: <0001> <0003> [<0041> <0042> <0043>] maps glyphs
    // 1, 2 and 3 to A, B and C. The second number is not used, as the length of the list decides
    // how far the range runs.
    static const QRegularExpression arrayRange(R"(<([0-9A-F]+)> <([0-9A-F]+)> \[([^\]]*)\])");
    for (auto it = arrayRange.globalMatch(cmap); it.hasNext();) {
        const auto m = it.next();
        uint glyph = hex(m.captured(1));
        static const QRegularExpression code("<([0-9A-F]+)>");
        for (auto c = code.globalMatch(m.captured(3)); c.hasNext();)
            map[glyph++] = QChar(static_cast<char16_t>(hex(c.next().captured(1))));
    }
    // With the multiline option ^ and $ match at each line, so the pattern takes rows of exactly
    // two codes and leaves the rows with a bracketed list to the loop above.
    static const QRegularExpression single(R"(^<([0-9A-F]+)> <([0-9A-F]+)>$)",
                                           QRegularExpression::MultilineOption);
    for (auto it = single.globalMatch(cmap); it.hasNext();) {
        const auto m = it.next();
        map[hex(m.captured(1))] = QChar(static_cast<char16_t>(hex(m.captured(2))));
    }
    return map;
}

PdfReadBack readBack(const QByteArray& pdf) {
    PdfReadBack out;
    // "/Type /Pages", the node that lists the pages, must not match, or a document of one page
    // would count as two.
    static const QRegularExpression page(R"(/Type /Page\b(?!s))");
    // hasNext only looks ahead; the next() in the loop header moves on, and without it the loop
    // would not end. Latin-1 turns each byte into one character, so compressed data in between
    // does no harm.
    for (auto it = page.globalMatch(QString::fromLatin1(pdf)); it.hasNext(); it.next())
        ++out.pages;
    static const QRegularExpression box(R"(/MediaBox \[([^\]]*)\])");
    out.mediaBox = box.match(QString::fromLatin1(pdf)).captured(1).trimmed();
    // The title is written as UTF-16 with a byte-order mark.
    const qsizetype t = pdf.indexOf("/Title (");
    // Without a title entry the field stays empty, and a comparison with the expected title fails.
    if (t >= 0) {
        const qsizetype from = t + 8;
        // Ends at a parenthesis followed by a line break, so a parenthesis inside the title does
        // not cut it short.
        const QByteArray raw = pdf.mid(from, pdf.indexOf(")\n", from) - from);
        // Skips the two bytes of the mark when present, then reads pairs with the high byte first:
        // 00 5A becomes Z. The condition i + 1 < size leaves out a loose last byte.
        for (qsizetype i = raw.startsWith("\xFE\xFF") ? 2 : 0; i + 1 < raw.size(); i += 2)
            out.title.append(QChar(static_cast<char16_t>((uchar(raw[i]) << 8) | uchar(raw[i + 1]))));
    }
    // The page content holds glyph numbers of the embedded font, not characters, so the text can
    // only be read through this map.
    const std::map<uint, QString> glyphs = toUnicodeMap(pdf);
    // Takes the first compressed stream as the page content. This depends on the renderer writing
    // the page before its other compressed streams, such as the font.
    const QString content = QString::fromLatin1(inflatedStream(pdf, pdf.indexOf("/Filter /FlateDecode")));
    // BT and ET open and close a text block in PDF. The match is lazy, so each block ends at its
    // own ET, and the dot also has to match line breaks because a block spans several lines.
    static const QRegularExpression block(R"(BT(.*?)ET)", QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression shown(R"(<([0-9A-F]+)> Tj)");
    for (auto b = block.globalMatch(content); b.hasNext();) {
        QString line;
        // One block may show its text in several pieces; they are joined into a single line.
        for (auto s = shown.globalMatch(b.next().captured(1)); s.hasNext();) {
            const QString codes = s.next().captured(1);
            // Four hex digits make one glyph, so eight digits are two characters. A glyph that is
            // not in the map becomes "?", which makes the comparison fail visibly instead of
            // dropping a letter.
            for (qsizetype i = 0; i + 4 <= codes.size(); i += 4) {
                const auto found = glyphs.find(codes.mid(i, 4).toUInt(nullptr, 16));
                line += found == glyphs.end() ? QStringLiteral("?") : found->second;
            }
        }
        // The font writes the word space as a tab.
        out.lines << line.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    return out;
}

// Wraps a payload as the stored document the renderer gets; the payload travels as JSON text and
// is parsed again there.
PrintDocumentEntry a4Document(const Json& payload) {
    return {QStringLiteral("doc-1"), PrintDocumentTypes::a4Report(), QStringLiteral("z-1"),
            QString::fromStdString(payload.dump()), QDateTime::currentDateTimeUtc()};
}

TEST(A4ReportPdfRendererTest, OneA4PageWithTheTitleAndOneLinePerFigure) {
    const A4ReportPdfRenderer renderer;
    // Without title or reportLabel the renderer falls back to its own title. The é shows that a
    // letter outside ASCII survives the font and the map back to text.
    const Json payload = {{"structured", {{"omzetIncl", 1210}, {"omzetBtw", 210}, {"kassa", "Café 1"}}}};
    const PrintRenderPayload rendered = renderer.render(a4Document(payload), PrintTransport{});
    EXPECT_EQ(rendered.contentType, QStringLiteral("application/pdf"));
    ASSERT_TRUE(rendered.bytes.startsWith("%PDF-"));

    // The blank line under the title draws no text block, so four lines are read back and not
    // five.
    const PdfReadBack pdf = readBack(rendered.bytes);
    EXPECT_EQ(pdf.pages, 1);
    EXPECT_EQ(pdf.mediaBox, QStringLiteral("0 0 595.000000 842.000000")); // A4 in whole points
    EXPECT_EQ(pdf.title, QStringLiteral("Venquil rapport"));
    // The title, a blank line, then the figures in the payload's order.
    EXPECT_EQ(pdf.lines,
              (QStringList{"Venquil rapport", "omzetIncl: 1210", "omzetBtw: 210", "kassa: Café 1"}));
}

TEST(A4ReportPdfRendererTest, TitleChoiceAndRefusedPayloads) {
    const A4ReportPdfRenderer renderer;
    const auto titleOf = [&](const Json& payload) {
        return readBack(renderer.render(a4Document(payload), PrintTransport{}).bytes).title;
    };
    // A title goes before a reportLabel; the label is used when there is no title.
    EXPECT_EQ(titleOf({{"title", "Z-rapport"}, {"reportLabel", "Rapport"}}), QStringLiteral("Z-rapport"));
    EXPECT_EQ(titleOf({{"reportLabel", "X-rapport"}}), QStringLiteral("X-rapport"));

    // Returns the text of the exception, or an empty string when the payload is accepted, so an
    // accepted payload cannot pass for a refusal.
    const auto refusal = [&](const QString& payloadJson) {
        PrintDocumentEntry document = a4Document(Json::object());
        // Set as raw text, because a Json value could not hold the broken payload used below.
        document.payloadJson = payloadJson;
        try {
            renderer.render(document, PrintTransport{});
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(refusal(QStringLiteral("[1]")),
              QStringLiteral("print.invalid_payload: a4_report payload must be an object."));
    EXPECT_EQ(refusal(QStringLiteral("{kapot")),
              QStringLiteral("print.invalid_payload: a4_report payload must be an object."));
    // A title of the wrong type is refused with its own message; it is neither turned into text
    // nor replaced by the fallback title.
    EXPECT_EQ(refusal(QStringLiteral(R"({"title": 5})")),
              QStringLiteral("print.invalid_payload: a4_report title must be a text."));
}

TEST(A4ReportPrintTest, TheOrchestratorRecordsTheRefusedA4DeliveryAsFailed) {
    TempAppDatabase db;
    SequenceIdSource ids{QStringLiteral("doc")};
    // One renderer and one adapter, both for the A4 report. Rendering can therefore succeed while
    // the delivery is refused, which is the path tested here.
    PrintOrchestrator orchestrator(db.database(), {std::make_shared<A4ReportPdfRenderer>()},
                                   {std::make_shared<A4ReportNotSupportedPrintAdapter>()});
    const QDateTime at = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    const QString documentId = db.run([&](AppDatabase& d) {
        // The target is stored before the document, whose payload names it by the id "a4".
        PrintTargetRepository(d).upsert({QStringLiteral("a4"), PrintDocumentTypes::a4Report(),
                                         QStringLiteral("127.0.0.1"), 9100, std::nullopt, at});
        return enqueuePrintDocument(d, ids,
                                    {PrintDocumentTypes::a4Report(), QStringLiteral("z-1"),
                                     QStringLiteral(R"({"targetId":"a4","structured":{"omzetIncl":1210}})"),
                                     at});
    });

    // The orchestrator returns a coroutine task; waitFor runs the event loop until it is done, so
    // the journal can be read straight afterwards.
    const PrintOrchestratorResult result =
        QCoro::waitFor(orchestrator.handlePrintDocument(documentId, false));
    EXPECT_EQ(result.status, QStringLiteral("failed"));
    // Read back from the database, since the returned result alone does not show what was
    // recorded.
    const PrintJournalEntry row =
        *db.run([&](AppDatabase& d) { return PrintJournalRepository(d).findByDocumentId(documentId); });
    EXPECT_EQ(row.status, QStringLiteral("failed"));
    EXPECT_EQ(row.lastError,
              std::optional<QString>(QStringLiteral(
                  "print.a4_delivery_not_configured: A4/PDF is bedoeld voor administratie/archief/"
                  "mail; koppel een file- of e-mailadapter (niet de thermische TCP-route).")));
}

} // namespace a4_report_print_test
