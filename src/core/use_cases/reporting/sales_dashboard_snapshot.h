/*
 * Carries the figures of one register and period as plain value structs, with no reading or
 * writing of their own. Lists of rows sit side by side in the snapshot, and a channel row nests
 * payment and article rows of the same types as the register-wide lists. The payload mapper walks
 * the snapshot to build the report JSON, using several row ids and keys as object keys there. Row
 * structs and the corrections summary compare member by member, so lists are equal only with the
 * same rows in the same order.
 */
#pragma once

// The figures of one register for one period, as the X and Z reports, the closeout page and the reporting
// page read them. Amounts are integer cents, quantities floating point.

#include "core/use_cases/reporting/sales_report_period.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace venquil {

// The three amounts are stored separately; nothing here derives one from another or checks that
// net plus VAT equals gross.
struct SalesDashboardTotalsRow {
    qint64 omzetExclCents = 0;
    qint64 omzetBtwCents = 0;
    qint64 omzetInclCents = 0;
    qint64 aantalVerkopen = 0;
    bool operator==(const SalesDashboardTotalsRow&) const = default;
};

// The payload keys its group object by revenueGroupId, so an id has to be unique within the list:
// of two rows with the same id, only the last would remain.
struct SalesDashboardRevenueGroupRow {
    QString revenueGroupId;
    QString name;
    qint64 exclCents = 0;
    qint64 btwCents = 0;
    qint64 inclCents = 0;
    double quantity = 0;
    bool operator==(const SalesDashboardRevenueGroupRow&) const = default;
};

// The payload keys these rows by taxRateId, which must therefore be unique in the list;
// displayName and percentLabel are only text beside the figures.
struct SalesDashboardTaxRow {
    QString taxRateId;
    QString displayName;
    QString percentLabel;
    qint64 grondslagExclCents = 0;
    qint64 btwCents = 0;
    qint64 totaalInclCents = 0;
    bool operator==(const SalesDashboardTaxRow&) const = default;
};

struct SalesDashboardProductRow {
    QString productKey;
    QString name;
    double quantity = 0;
    qint64 exclCents = 0;
    qint64 btwCents = 0;
    qint64 inclCents = 0;
    // Reaches the payload only when true; a missing key there means the article is not sold by
    // weight.
    bool isWeightBased = false;
    bool operator==(const SalesDashboardProductRow&) const = default;
};

struct SalesDashboardPaymentRow {
    QString paymentMethodId;
    QString name;
    qint64 amountCents = 0;
    bool operator==(const SalesDashboardPaymentRow&) const = default;
};

struct SalesDashboardDrawerBalanceRow {
    QString drawerKey;
    QString name;
    qint64 balanceCents = 0;
    bool operator==(const SalesDashboardDrawerBalanceRow&) const = default;
};

struct SalesDashboardInvoicePaymentRow {
    QString paidVia;
    QString name;
    qint64 amountCents = 0;
    qint64 count = 0;
    bool operator==(const SalesDashboardInvoicePaymentRow&) const = default;
};

// The figures of one sales channel. Its article rows have the full article type, but the payload
// takes only their quantity and gross amount, not the net and VAT cents.
struct SalesDashboardChannelRow {
    QString channel; // "pos", "kiosk" or "webshop"
    QString name;
    qint64 aantalVerkopen = 0;
    qint64 inclCents = 0;
    std::vector<SalesDashboardPaymentRow> betaalwijzen;
    std::vector<SalesDashboardProductRow> artikelen;
    bool operator==(const SalesDashboardChannelRow&) const = default;
};

// One line of the corrections section. The key names the line in the JSON and the label is the
// text people read, so changing a key changes the payload's structure.
struct CorrectiesEnGebeurtenissenRow {
    QString key;
    QString label;
    qint64 count = 0;
    // Empty means the line has no amount at all, which differs from an amount of zero: the payload
    // leaves out totalCents for empty and writes 0 for zero.
    std::optional<qint64> totalCents;
    bool operator==(const CorrectiesEnGebeurtenissenRow&) const = default;
};

// The nine rows of corrections and events of a period, in their fixed order.
struct CorrectiesEnGebeurtenissenSummary {
    // The last initializer fills the optional with 0, so a period without returns still reports an
    // amount of 0 cents.
    CorrectiesEnGebeurtenissenRow retouren{QStringLiteral("retouren"), QStringLiteral("Retouren"), 0, 0};
    CorrectiesEnGebeurtenissenRow teruggehaald{QStringLiteral("teruggehaald"), QStringLiteral("Tafel retour"),
                                               0, 0};
    CorrectiesEnGebeurtenissenRow kortingen{QStringLiteral("kortingen"), QStringLiteral("Kortingen"), 0, 0};
    CorrectiesEnGebeurtenissenRow representatie{QStringLiteral("representatie"),
                                                QStringLiteral("Representatie"), 0, 0};
    CorrectiesEnGebeurtenissenRow breuk{QStringLiteral("breuk"), QStringLiteral("Breuk"), 0, 0};
    CorrectiesEnGebeurtenissenRow eigenGebruik{QStringLiteral("eigen_gebruik"),
                                               QStringLiteral("Eigen gebruik"), 0, 0};
    // This line and the two after it only count events; their amount starts out empty.
    CorrectiesEnGebeurtenissenRow annuleringen{QStringLiteral("annuleringen"), QStringLiteral("Annuleringen"),
                                               0, std::nullopt};
    CorrectiesEnGebeurtenissenRow bonprints{QStringLiteral("bonprints"), QStringLiteral("Bonprints"), 0,
                                            std::nullopt};
    CorrectiesEnGebeurtenissenRow emailBons{QStringLiteral("email_bons"), QStringLiteral("E-mailbons"), 0,
                                            std::nullopt};

    // Returns copies, so changing the list leaves the summary as it was. The payload reaches the
    // lines through this list alone: a new member has to be added here too or it will not be
    // reported.
    std::vector<CorrectiesEnGebeurtenissenRow> all() const {
        return {retouren,     teruggehaald, kortingen, representatie, breuk,
                eigenGebruik, annuleringen, bonprints, emailBons};
    }
    bool operator==(const CorrectiesEnGebeurtenissenSummary&) const = default;
};

struct SalesDashboardSnapshot {
    QString tenantId;
    QString locationId;
    QString deviceId;
    // The payload mapper writes the text "device" itself and does not read this field, so a second
    // scope value would need a change there as well.
    SalesReportScope scope = SalesReportScope::device;
    QDateTime periodStart;
    // The first moment after the period. With a day start of 6, a day runs from 06:00 up to 06:00
    // the next day, and a sale at exactly 06:00 belongs to the later day.
    QDateTime periodEndExclusive;
    int dagStartUur = 0;
    SalesDashboardTotalsRow totals;
    std::vector<SalesDashboardRevenueGroupRow> revenueGroups;
    std::vector<SalesDashboardTaxRow> taxRates;
    std::vector<SalesDashboardProductRow> verkochteArtikelen;
    std::vector<SalesDashboardPaymentRow> betaalwijzen;
    std::vector<SalesDashboardDrawerBalanceRow> ladesaldo;
    qint64 unpaidTotalCents = 0;
    qint64 paidTotalCents = 0;
    qint64 partiallyPaidTotalCents = 0;
    qint64 refundedTotalCents = 0;
    qint64 accountSalesTotalCents = 0;
    qint64 tipTotalCents = 0;
    qint64 changeTotalCents = 0;
    qint64 cashbackTotalCents = 0;
    qint64 roundingTotalCents = 0;
    CorrectiesEnGebeurtenissenSummary correctiesEnGebeurtenissen;
    qint64 giftCardsIssuedCents = 0;
    qint64 statiegeldCents = 0;
    std::vector<SalesDashboardInvoicePaymentRow> debiteurenontvangsten;
    // Empty when there is no such sale. Neither this time nor the next one is written to the
    // payload, so they do not affect the report hash.
    std::optional<QDateTime> lastSaleAt;
    // The last finalized sale of the register in any period.
    std::optional<QDateTime> lastSaleEverAt;
    std::vector<SalesDashboardChannelRow> perKanaal;

    // Sums the rows at each call, so the total cannot drift from the list: rows of 1250 and 300
    // cents give 1550, and an empty list gives 0. The count of a row plays no part.
    qint64 invoicePaymentsTotalCents() const {
        qint64 total = 0;
        for (const auto& row : debiteurenontvangsten)
            total += row.amountCents;
        return total;
    }
};

} // namespace venquil
