#pragma once

// The view records the sales session state carries: order lines and consolidated bill lines, product tiles
// and category tabs, manual grid cells, parked orders, tables and floor-plan sections, payment attempts,
// print management rows and the receipt lookup of a return. All are plain immutable values; the controller
// fills them from the stores and replaces them whole.

#include "app/pos_shell/session/pos_shell_dependencies.h" // PosTableSectionView
#include "core/domain/catalogue/pos_product_grid_entry.h"
#include "core/domain/enum_names.h"
#include "core/domain/sales/sale_entries.h"
#include "core/printing/printer_routing_mode.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>

namespace venquil {

struct OrderLineEntry;
struct PaymentAttemptEntry;

// Layout of the sales screen, chosen from the available size.
enum class PosLayoutMode { compact, standard, wide, portrait };
template <> struct EnumNames<PosLayoutMode> {
    static constexpr std::string_view typeName = "PosLayoutMode";
    static constexpr std::array<std::string_view, 4> names{"compact", "standard", "wide", "portrait"};
};

// The product grid profile of a layout mode: compact → phone, standard → standard_4_3, wide → wide_16_9,
// portrait → tablet.
PosProductGridViewportProfile posGridProfileForLayoutMode(PosLayoutMode mode);

// One stored order line, field for field.
struct PosOrderLineView {
    QString id;
    // Set only when the lines of several orders of one table bill are shown together.
    std::optional<QString> orderId;
    std::optional<QString> productId;
    std::optional<QString> parentOrderLineId;
    QString lineType;
    QString name;
    double quantity = 0.0; // negative on a return line
    qint64 unitPriceCents = 0;
    qint64 totalCents = 0; // as stored: net of VAT
    std::optional<qint64> taxRatePercentBasisPoints;
    std::optional<QString> taxRateId;
    std::optional<QString> revenueGroupId;
    std::optional<QString> reasonCode;
    std::optional<QString> reasonText;
    std::optional<qint64> priceDeltaCents;
    std::optional<QString> appliedProductPriceId;
    std::optional<QString> appliedPriceType;
    bool isWeightLine = false;

    bool operator==(const PosOrderLineView&) const = default;
};

// The view of a stored line; the order id is carried only when withOrderId is set.
PosOrderLineView posOrderLineViewFromEntry(const OrderLineEntry& entry, bool withOrderId = false);

// One sellable product tile.
struct PosProductView {
    QString id;
    QString name;
    qint64 priceCents = 0;
    std::optional<QString> categoryId;
    qint64 sortOrder = 0;
    QString productRole;
    std::optional<QString> sku;
    std::optional<QString> barcode; // the first of barcodes
    QStringList barcodes;
    std::optional<QString> imageUrl;
    std::optional<qint64> accentColorArgb;
    bool allowOpenPrice = false;
    bool noDiscount = false;
    bool isWeightBased = false;

    bool operator==(const PosProductView&) const = default;
};

// One category tab; a sub-tab names its main tab in parentId.
struct PosProductCategoryView {
    QString id;
    QString name;
    qint64 sortOrder = 0;
    std::optional<qint64> tabColorArgb;
    std::optional<QString> parentId;

    bool operator==(const PosProductCategoryView&) const = default;
};

// One cell of the manual product grid.
struct PosProductGridCellView {
    bool isEmpty = true;
    std::optional<PosProductView> product;
    std::optional<qint64> tileColorArgb;
    QString tileKind = QStringLiteral("sale_product"); // or "modifier_product"
    std::optional<QString> modifierPriceMode;          // none counts as "product_price"
    std::optional<qint64> modifierOverridePriceCents;
    std::optional<qint64> displayPriceCents; // none for an empty cell

    bool isModifierGridTile() const { return tileKind == QLatin1String("modifier_product"); }

    bool operator==(const PosProductGridCellView&) const = default;
};

// One consolidated line of the bill, standing for one or more product lines shown as one.
struct PosReceiptLineView {
    QString id; // lineIds joined by "|"
    QString name;
    QString lineType;
    double quantity = 0.0;
    qint64 unitPriceCents = 0; // gross
    qint64 totalCents = 0;     // gross, options included
    QStringList lineIds;       // oldest first
    QList<PosOrderLineView> children;
    bool isWeightLine = false;

    // The newest order line behind the bill line: quantity changes and removals act on it. Empty when the
    // bill line has no ids.
    QString mutationLineId() const { return lineIds.isEmpty() ? QString() : lineIds.last(); }

    bool operator==(const PosReceiptLineView&) const = default;
};

// One parked order.
struct PosParkedOrderView {
    QString orderId;
    std::optional<QString> customerName;
    double articleUnits = 0.0;
    qint64 totalCents = 0;
    std::optional<QDateTime> updatedAt;
    bool isLocked = false;
    bool isLockedByMe = false;
    bool isOwn = false;
    // The display name of the operator who parked it, when this register knows the user.
    std::optional<QString> ownerName;
    // A bill of this register that the main register does not hold: why.
    std::optional<QString> notAtHubReason;

    bool operator==(const PosParkedOrderView&) const = default;
};

// One table of the tables overview.
struct PosTableView {
    QString id;
    QString name;
    std::optional<qint64> capacity;
    QString status;
    qint64 totalCents = 0;
    QList<qint64> billNumbers; // distinct, ascending
    qint64 paidCents = 0;
    QStringList orderIds;
    qint64 planX = 0;
    qint64 planY = 0;
    qint64 planWidth = 0;
    qint64 planHeight = 0;
    qint64 planRotation = 0;
    QString planShape;
    bool isLocked = false;
    bool isLockedByThisRegister = false;
    std::optional<QString> lockOwnerDeviceId;
    // The holder's name as the main register's registry knows it; none elsewhere or when unknown.
    std::optional<QString> lockOwnerDeviceName;
    std::optional<QString> sectionId;
    std::optional<QDateTime> openedAt;
    std::optional<QDateTime> lastActivityAt;
    std::optional<QString> customerName;
    std::optional<QDateTime> billPrintedAt;

    // More than one bill on the table.
    bool heeftMeerdereRekeningen() const { return billNumbers.size() > 1; }
    // Something paid and something still open.
    bool isDeelsBetaald() const { return paidCents >= 1 && totalCents - paidCents >= 1; }

    bool operator==(const PosTableView&) const = default;
};

// The checkout's view of one stored payment attempt, field for field.
struct PosPaymentAttemptView {
    QString id;
    QString method;
    std::optional<QString> paymentMethodId;
    QString provider;
    qint64 amountCents = 0; // negative for a refund
    QString status;
    std::optional<QString> failureReason;

    bool operator==(const PosPaymentAttemptView&) const = default;
};

PosPaymentAttemptView posPaymentAttemptViewFromEntry(const PaymentAttemptEntry& entry);

// One print target of print management.
struct PosPrintTargetView {
    QString targetId;
    QString documentType;
    QString host;
    QString name; // the printer's name as staff know it; empty when the target is not one of the printers
    QString spoolerName; // the system printer's name of a spooler target, else empty

    bool operator==(const PosPrintTargetView&) const = default;
};

// One row of the print journal.
struct PosPrintJournalView {
    QString documentId;
    QString documentType;
    QString referenceId;
    QString status; // "pending", "printing", "printed" or "failed"
    qint64 attempts = 0;
    std::optional<QString> lastError;

    bool operator==(const PosPrintJournalView&) const = default;
};

// The printer routing settings as shown and used for order tickets.
struct PosPrintRoutingSettingsView {
    bool printOrderTicketsOnTableBooking = true;
    bool werkbonToonPrijzen = false;
    QMap<QString, QString> revenueGroupTargets;           // revenue group id → target id
    QMap<QString, QStringList> printCategoryOrderTargets; // print category id → order target ids
    QMap<QString, QString> revenueGroupPrintCategories;   // revenue group id → print category id
    QMap<QString, QString> orderTargetIdByRole;           // printer role "p1" … "p8" → order target id
    QString printerRoutingMode = defaultPrinterRoutingMode(); // or "per_artikel"
    qint64 kpTopMarginLines = 0;
    QString orderTicketArticleStyle = QStringLiteral("dubbel_breed_dubbel_hoog_vet");
    QString orderTicketHighlightStyle = QStringLiteral("geen");

    bool operator==(const PosPrintRoutingSettingsView&) const = default;
};

// One sale matching a receipt number in a lookup across registers.
struct LinkedRetourKandidaat {
    QString saleId;
    QString receiptNumberText;
    QString registerName;
    QDateTime createdAt;
    qint64 totalCents = 0;

    bool operator==(const LinkedRetourKandidaat&) const = default;
};

// The answer to a receipt lookup for a return on receipt: a sale, or candidates to choose from, or only a
// message.
struct LinkedRetourLookupResult {
    std::optional<SaleEntry> sale;
    QList<SaleLineEntry> saleLines;
    QList<SalePaymentEntry> salePayments;
    std::optional<QString> message;
    bool cardRefundPossible = false;
    // This register can pay a card refund back at all (through the portal's payment API); a register without
    // a portal cannot, so it offers cash only.
    bool cardRefundAvailable = true;
    std::optional<QString> otherRegisterName; // only for a sale of another register
    QList<LinkedRetourKandidaat> candidates;
    // Sale line id → quantity already returned (on any register), so the sheet shows it at once.
    QHash<QString, double> returnedQuantities;

    // The operator must pick one of several matching sales.
    bool moetKiezen() const { return !candidates.isEmpty(); }

    bool operator==(const LinkedRetourLookupResult&) const = default;
};

} // namespace venquil
