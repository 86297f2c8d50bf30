#pragma once

// The immutable views the sales session controller hands out around a sale: the outcome of a reprint, the
// cash journal's lists and details, the bills of a table and the paid table receipts.

#include "app/pos_shell/pos_shell_views.h"
#include "core/domain/sales/sale_entries.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

// Whether the print pipeline printed a stored document (or an earlier call is still printing it) and, when
// it did not, the label of the printer that should have ("<target id> (<host>)"), none when no such printer
// is known.
struct ReceiptPrintOutcome {
    bool printed = false;
    std::optional<QString> failedPrinterLabel;

    bool operator==(const ReceiptPrintOutcome&) const = default;
};

// One payment of a sale in the cash journal.
struct PosCashJournalPaymentView {
    QString paymentMethodId;
    QString displayName;
    qint64 amountCents = 0;
    // The external reference of the completed card-terminal attempt that made this payment.
    std::optional<QString> terminalReference;

    bool operator==(const PosCashJournalPaymentView&) const = default;
};

struct PosCashJournalSaleView {
    QString saleId;
    QDateTime createdAt;
    qint64 totalCents = 0;
    QList<PosCashJournalPaymentView> payments;
    std::optional<qint64> receiptNumber;
    std::optional<QString> receiptNumberText;
    std::optional<QString> saleNumber;
    std::optional<QString> orderTypeSnapshot;
    // The table as the receipt names it ("5", "5-2" for a bill of a split table), none for other sales.
    std::optional<QString> tableName;

    // The display text, else the receipt number as text, else none.
    std::optional<QString> bonnummer() const;
    bool operator==(const PosCashJournalSaleView&) const = default;
};

struct PosCashJournalOrderView {
    QString orderId;
    QDateTime createdAt;
    QString status;
    qint64 totalCents = 0;
    qint64 lineCount = 0; // product lines; options not counted
    std::optional<QString> customerName;
    std::optional<QString> tableName;
    std::optional<QString> orderType;
    std::optional<QString> reason; // cancelled orders only

    bool operator==(const PosCashJournalOrderView&) const = default;
};

struct PosCashJournalLineView {
    QString name;
    double quantity = 0;
    qint64 unitPriceCents = 0;
    qint64 totalCents = 0; // gross, VAT included
    QString lineType;
    bool isChild = false; // an option line under its product line

    bool operator==(const PosCashJournalLineView&) const = default;
};

struct PosCashJournalTaxLineView {
    qint64 basisPoints = 0;
    qint64 lineTotalCents = 0;
    qint64 taxCents = 0;

    bool operator==(const PosCashJournalTaxLineView&) const = default;
};

// The detail of a sale or of an order.
struct PosCashJournalSaleDetailView {
    QString id;
    qint64 subtotalCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;
    QList<PosCashJournalLineView> lines;
    QList<PosCashJournalTaxLineView> taxLines;
    QList<PosCashJournalPaymentView> payments;
    std::optional<qint64> receiptNumber;
    std::optional<QString> receiptNumberText;
    std::optional<QString> saleNumber;
    std::optional<QString> orderType;
    std::optional<QString> sellerName;
    std::optional<QString> sellerUserId;

    std::optional<QString> bonnummer() const;
    bool operator==(const PosCashJournalSaleDetailView&) const = default;
};

// One bill of a table as the bill chooser shows it.
struct PosTafelRekening {
    qint64 tableBillNumber = 1;
    qint64 totalCents = 0;
    qint64 paidCents = 0;
    std::optional<QString> customerName;

    bool operator==(const PosTafelRekening&) const = default;
};

// The orders of one chosen bill of a table (in the order of the list they came from) and its number.
struct PosRekeningKeuze {
    QStringList orderIds;
    qint64 rekening = 1;

    bool operator==(const PosRekeningKeuze&) const = default;
};

// One recently paid table receipt.
struct AfgerekendeTafelbon {
    SaleEntry sale;
    std::vector<SaleLineEntry> lines;
    std::vector<SalePaymentEntry> payments;
    QString tafelLabel;
    QString betaalwijzen;
    std::optional<QString> customerName;

    bool operator==(const AfgerekendeTafelbon&) const = default;
};

// The lines and open total of the orders of one bill, in the order of the orders.
struct PosTafelBonWeergave {
    qint64 grossPayableCents = 0;
    QList<PosOrderLineView> lines;

    bool operator==(const PosTafelBonWeergave&) const = default;
};

// What a takeover of another register's bills gave: an operator message that ends the calling operation,
// or whether bills were taken over and the table's open state was written here.
struct PosTafelOvername {
    std::optional<QString> melding;
    bool overgenomen = false;

    bool operator==(const PosTafelOvername&) const = default;
};

// The answer to releasing a stuck empty table from the support tools.
struct PosLegeTafelVrijgave {
    bool gelukt = false;
    QString melding;

    bool operator==(const PosLegeTafelVrijgave&) const = default;
};

// One occupied table in the support tools' picker.
struct PosBezetteTafelSupport {
    qint64 betaaldCents = 0;
    qint64 bonnen = 0;
    QString naam;
    qint64 regels = 0;
    QString tableId;

    bool operator==(const PosBezetteTafelSupport&) const = default;
};

// How money goes back for a return: the payment method to refund on, a Dutch description and the provider
// ("multisafepay" for a card refund through the payment service, else "manual").
struct PosTerugbetaalwijze {
    QString methodId;
    QString omschrijving;
    QString provider;

    bool operator==(const PosTerugbetaalwijze&) const = default;
};

// One line of an online order loaded into the active sale.
struct PosOnlineLaadRegel {
    QString productId;
    qint64 quantity = 1;
    qint64 unitPriceCents = 0;

    bool operator==(const PosOnlineLaadRegel&) const = default;
};

struct PosOnlineLaadResultaat {
    int geladen = 0;
    int overgeslagen = 0;

    bool operator==(const PosOnlineLaadResultaat&) const = default;
};

// One sale of any register of the location as the main register lists it.
struct PosNetworkSaleView {
    QString saleId;
    QDateTime createdAt;
    qint64 totalCents = 0;
    QString deviceLabel;
    bool isOwnRegister = false;
    QList<PosCashJournalPaymentView> payments;
    std::optional<qint64> receiptNumber;
    std::optional<QString> receiptNumberText;
    std::optional<QString> orderTypeSnapshot;
    // The table as the receipt names it, when the register that made the sale reported it.
    std::optional<QString> tableName;
    std::optional<QString> sellerName;

    // The shown receipt number, else the receipt number as text, else none.
    std::optional<QString> bonnummer() const;
    bool operator==(const PosNetworkSaleView&) const = default;
};

} // namespace venquil
