#pragma once

// The print document types and the print journal statuses.

#include <QString>

namespace venquil {

struct PrintDocumentTypes {
    static inline const QString receipt = QStringLiteral("receipt");
    static inline const QString bill = QStringLiteral("bill");
    static inline const QString retourReceipt = QStringLiteral("retour_receipt");
    static inline const QString giftCard = QStringLiteral("gift_card");
    static inline const QString onlineOrderTicket = QStringLiteral("online_order_ticket");
    static inline const QString orderTicket = QStringLiteral("order_ticket");
    static inline const QString orderNumberTicket = QStringLiteral("order_number_ticket");
    static inline const QString posReport = QStringLiteral("pos_report");
    static inline const QString xReport = QStringLiteral("x_report");
    static inline const QString zReport = QStringLiteral("z_report");
    static inline const QString test = QStringLiteral("test");
    static inline const QString a4Report = QStringLiteral("a4_report");
    static inline const QString invoicePdf = QStringLiteral("invoice_pdf");
    static inline const QString ccvItsTerminalReceipt = QStringLiteral("ccv_its_terminal_receipt");

    // The document type a target must carry to print a document of this type: receipts, bills, return
    // receipts, gift cards and online order tickets print on "receipt" targets, the rest on their own type.
    static QString doelTypeVoor(const QString& documentType);
    // The thermal ESC/POS types, "test" included.
    static bool isThermalEscPos(const QString& documentType);
};

struct PrintJournalStatuses {
    static inline const QString pending = QStringLiteral("pending");
    static inline const QString printing = QStringLiteral("printing");
    static inline const QString printed = QStringLiteral("printed");
    static inline const QString failed = QStringLiteral("failed");
};

// The thermal document type for a report journal row's type: "x" and "z" (trimmed, any case) give
// "x_report" and "z_report", anything else "pos_report".
QString thermalReportDocumentTypeForJournalReportType(const QString& reportType);

} // namespace venquil
