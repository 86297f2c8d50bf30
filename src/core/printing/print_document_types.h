#pragma once

// The print document types and the print journal statuses.

#include <QString>

namespace venquil {

struct PrintDocumentTypes {
    static const QString& receipt() {
        static const QString value = QStringLiteral("receipt");
        return value;
    }
    static const QString& bill() {
        static const QString value = QStringLiteral("bill");
        return value;
    }
    static const QString& retourReceipt() {
        static const QString value = QStringLiteral("retour_receipt");
        return value;
    }
    static const QString& giftCard() {
        static const QString value = QStringLiteral("gift_card");
        return value;
    }
    static const QString& onlineOrderTicket() {
        static const QString value = QStringLiteral("online_order_ticket");
        return value;
    }
    static const QString& orderTicket() {
        static const QString value = QStringLiteral("order_ticket");
        return value;
    }
    static const QString& orderNumberTicket() {
        static const QString value = QStringLiteral("order_number_ticket");
        return value;
    }
    static const QString& posReport() {
        static const QString value = QStringLiteral("pos_report");
        return value;
    }
    static const QString& xReport() {
        static const QString value = QStringLiteral("x_report");
        return value;
    }
    static const QString& zReport() {
        static const QString value = QStringLiteral("z_report");
        return value;
    }
    static const QString& test() {
        static const QString value = QStringLiteral("test");
        return value;
    }
    static const QString& a4Report() {
        static const QString value = QStringLiteral("a4_report");
        return value;
    }
    static const QString& invoicePdf() {
        static const QString value = QStringLiteral("invoice_pdf");
        return value;
    }
    static const QString& ccvItsTerminalReceipt() {
        static const QString value = QStringLiteral("ccv_its_terminal_receipt");
        return value;
    }

    // The document type a target must carry to print a document of this type: receipts, bills, return
    // receipts, gift cards and online order tickets print on "receipt" targets, the rest on their own type.
    static QString doelTypeVoor(const QString& documentType);
    // The thermal ESC/POS types, "test" included.
    static bool isThermalEscPos(const QString& documentType);
};

struct PrintJournalStatuses {
    static const QString& pending() {
        static const QString value = QStringLiteral("pending");
        return value;
    }
    static const QString& printing() {
        static const QString value = QStringLiteral("printing");
        return value;
    }
    static const QString& printed() {
        static const QString value = QStringLiteral("printed");
        return value;
    }
    static const QString& failed() {
        static const QString value = QStringLiteral("failed");
        return value;
    }
};

// The thermal document type for a report journal row's type: "x" and "z" (trimmed, any case) give
// "x_report" and "z_report", anything else "pos_report".
QString thermalReportDocumentTypeForJournalReportType(const QString& reportType);

} // namespace venquil
