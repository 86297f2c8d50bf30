/*
 * Groups document types for printing by exact, case-sensitive comparison with the shared type
 * strings; only the journal report type is trimmed and lowercased first.
 */
#include "core/printing/print_document_types.h"

namespace venquil {

QString PrintDocumentTypes::doelTypeVoor(const QString& documentType) {
    if (documentType == receipt() || documentType == giftCard() || documentType == retourReceipt() ||
        documentType == bill() || documentType == onlineOrderTicket())
        return receipt();
    return documentType;
}

bool PrintDocumentTypes::isThermalEscPos(const QString& documentType) {
    // The A4 report, the PDF invoice and the CCV terminal receipt are not listed and give false,
    // as does an unknown type. A new thermal type has to be added here to be recognised.
    for (const QString* type :
         {&receipt(), &retourReceipt(), &orderTicket(), &posReport(), &xReport(), &zReport(), &giftCard(),
          &onlineOrderTicket(), &bill(), &orderNumberTicket(), &test()}) {
        if (documentType == *type)
            return true;
    }
    return false;
}

QString thermalReportDocumentTypeForJournalReportType(const QString& reportType) {
    const QString type = reportType.trimmed().toLower();
    if (type == QStringLiteral("x"))
        return PrintDocumentTypes::xReport();
    if (type == QStringLiteral("z"))
        return PrintDocumentTypes::zReport();
    return PrintDocumentTypes::posReport();
}

} // namespace venquil
