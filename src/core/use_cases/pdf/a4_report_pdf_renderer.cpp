/*
 * Turns the JSON payload of a stored document into PDF bytes in memory. The payload must be an
 * object, from which a title is chosen and the entries of "structured" are joined into one string.
 * That string is painted in a single call, so the layout rests on its line feeds and on word
 * wrapping.
 */
#include "core/use_cases/pdf/a4_report_pdf_renderer.h"

#include "core/json/qt_json.h"
#include "core/printing/print_document_types.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "core/printing/print_targets.h"

namespace venquil {

namespace a4_report_pdf_detail {

// The first key present decides, so a "title" of null throws even when "reportLabel" holds a text.
// The default is used only when both keys are absent; an empty title is kept.
QString titleOf(const Json& payload) {
    for (const char* key : {"title", "reportLabel"}) {
        const auto it = payload.find(key);
        if (it == payload.end())
            continue;
        if (!it->is_string())
            throw PrintStateError(QStringLiteral("print.invalid_payload: a4_report %1 must be a text.")
                                      .arg(QLatin1String(key)));
        return it->get<QString>();
    }
    return QStringLiteral("Venquil rapport");
}

// Strings go in without JSON quotes. Other values appear as compact JSON, so 12 prints as 12 and a
// nested object stays on one line.
QString plainOf(const Json& value) {
    return value.is_string() ? value.get<QString>() : QString::fromStdString(value.dump());
}

} // namespace a4_report_pdf_detail

using namespace a4_report_pdf_detail;

bool A4ReportPdfRenderer::canRenderType(const QString& documentType) const {
    return documentType == PrintDocumentTypes::a4Report() || documentType == PrintDocumentTypes::invoicePdf();
}

PrintRenderPayload A4ReportPdfRenderer::render(const PrintDocumentEntry& document, PrintTransport) const {
    // With exceptions switched off, broken JSON comes back as a discarded value and ends in the
    // same PrintStateError as a payload that is no object.
    const Json payload = Json::parse(document.payloadJson.toStdString(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        throw PrintStateError(
            QString::fromUtf8("print.invalid_payload: a4_report payload must be an object."));
    const QString title = titleOf(payload);
    QString text = title + QStringLiteral("\n\n");
    if (const auto structured = payload.find("structured");
        structured != payload.end() && structured->is_object())
        for (auto it = structured->begin(); it != structured->end(); ++it)
            text +=
                QString::fromStdString(it.key()) + QStringLiteral(": ") + plainOf(*it) + QLatin1Char('\n');

    // Declared outside the block because the buffer writes into it: painter, writer and buffer are
    // gone before the bytes are returned.
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        // The margins are in points: 2 cm / 2.54 * 72 = 56.69.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(56.69, 56.69, 56.69, 56.69), QPageLayout::Point));
        QPainter painter(&writer);
        QFont font = painter.font();
        font.setPointSizeF(10);
        painter.setFont(font);
        // The painter's origin already lies at the inner corner of the margins. Only the width and
        // height of this rectangle are used; adding its offset would apply the margins twice.
        const QRect area = writer.pageLayout().paintRectPixels(writer.resolution());
        painter.drawText(QRect(0, 0, area.width(), area.height()),
                         Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        // Ending the painter completes the PDF, which must happen while writer and buffer still
        // exist.
        painter.end();
    }
    return {bytes, QString::fromLatin1(kPdfContentType)};
}

} // namespace venquil
