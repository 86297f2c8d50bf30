/*
 * Computes the sales figures of one period as a single snapshot, using a series of read queries.
 * The first query fills a map of counted sales, meaning finalized and not refunded; the line and
 * payment queries then look their sale up in that map to find its channel. Totals start from the
 * sale headers and are lowered afterwards by gift card and deposit lines. Drawer balances come
 * from the cash ledger or, when drawer management is off, from payments less change and cashback.
 * Money is held in whole cents, and periods include their start but not their end.
 */
#include "core/use_cases/reporting/sales_dashboard_query.h"

#include "core/database/app_database.h"
#include "core/domain/sales/tax_amount_math.h"
#include "core/json/qt_json.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <map>

namespace venquil {

namespace sales_dashboard_query_detail {

// One bound parameter carries the whole id list as a JSON array that json_each unfolds, so the SQL
// text stays the same for one id or several.
const char* const kReportInIds = " IN (SELECT value FROM json_each(?))";

// An empty list becomes "[]", which matches no row.
QString reportIdListJson(const QStringList& ids) {
    Json list = Json::array();
    for (const QString& id : ids)
        list.push_back(id);
    return QString::fromStdString(list.dump());
}

// Rows store whole seconds; a bound with a fraction is moved up to the next whole second, which keeps
// "at or after the start" and "before the end" exact for stored times.
qint64 reportBoundSeconds(const QDateTime& time) {
    // Rounds up for both signs: 1001 ms gives 2000 / 1000 = 2 and 1000 ms gives 1. Before 1970,
    // -1500 ms gives -1, because integer division drops the fraction.
    const qint64 ms = time.toMSecsSinceEpoch();
    return ms >= 0 ? (ms + 999) / 1000 : -((-ms) / 1000);
}

// Puts the register's own id first and adds the second one only if it is filled in and different,
// so equal ids give a list of one.
QStringList reportIdSet(const QString& id, const std::optional<QString>& extra) {
    QStringList ids{id};
    if (extra && !extra->isEmpty() && *extra != id)
        ids.push_back(*extra);
    return ids;
}

// Fallback for a payment method without a stored name; an id that is not listed here is shown as
// it is.
QString builtInPaymentName(const QString& id) {
    if (id == QLatin1String("voucher"))
        return QStringLiteral("Kadobon");
    if (id == QLatin1String("account"))
        return QStringLiteral("Op rekening");
    if (id == QLatin1String("online"))
        return QStringLiteral("Online betaald");
    return id;
}

// Everything except "kiosk" and "webshop" reads as "Kassa", so "pos" needs no case of its own.
QString channelName(const QString& channel) {
    if (channel == QLatin1String("kiosk"))
        return QStringLiteral("Kiosk");
    if (channel == QLatin1String("webshop"))
        return QStringLiteral("Online");
    return QStringLiteral("Kassa");
}

QString invoicePaidViaName(const QString& paidVia) {
    if (paidVia == QLatin1String("cash"))
        return QStringLiteral("Contant");
    if (paidVia == QLatin1String("card"))
        return QStringLiteral("Pin");
    if (paidVia == QLatin1String("bank"))
        return QStringLiteral("Bank");
    return paidVia;
}

// Halves move away from zero on both sides, 2.5 to 3 and -2.5 to -3, so a return line rounds to
// the mirror image of the sale line.
qint64 roundHalfAwayFromZero(double value) {
    return static_cast<qint64>(std::llround(value));
}

struct PmMeta {
    QString name;
    // Methods with the same label share one drawer row; an empty label gives the method a row of
    // its own.
    QString drawerLabel;
    QString behavior;
    // The method whose drawer pays out change and cashback; empty means the method's own drawer.
    QString changeDrawerPaymentMethodId;
};

struct AggGroup {
    qint64 net = 0;
    qint64 btw = 0;
    double quantity = 0;
};

struct AggTax {
    // The last non-zero rate read for this tax rate id, in hundredths of a percent: 2100 is 21%.
    qint64 basisPoints = 0;
    bool pricesIncludeVat = true;
    qint64 base = 0;
    qint64 btw = 0;
};

struct AggProd {
    QString name;
    double quantity = 0;
    qint64 net = 0;
    qint64 btw = 0;
    // Becomes true with the first weighed line of the article and stays true.
    bool weight = false;
};

// What later steps need from a sale header: the channel for splitting lines and payments, and the
// amounts for the drawer calculation.
struct CountedSale {
    QString channel;
    qint64 changeCents = 0;
    qint64 cashbackCents = 0;
    // In the order of the payment rows; the drawer step relies on it when it takes the first
    // matching payment.
    std::vector<std::pair<QString, qint64>> payments;
};

struct ChannelAgg {
    qint64 count = 0;
    qint64 incl = 0;
    std::map<QString, qint64> payments;
    std::map<QString, AggProd> products;
};

// The filter of the period's finalized sales of the id sets, on the alias "s".
const std::string kPeriodSalesWhere = std::string(" s.tenant_id") + kReportInIds + " AND s.location_id" +
                                      kReportInIds + " AND s.created_at >= ? AND s.created_at < ?";

// The map delivers rows in key order and the sort is stable, so articles with equal revenue keep a
// fixed order between loads.
std::vector<SalesDashboardProductRow> productRows(const std::map<QString, AggProd>& products) {
    std::vector<SalesDashboardProductRow> rows;
    for (const auto& [key, agg] : products)
        rows.push_back({key, agg.name, agg.quantity, agg.net, agg.btw, agg.net + agg.btw, agg.weight});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.exclCents > b.exclCents; });
    return rows;
}

} // namespace sales_dashboard_query_detail

using namespace sales_dashboard_query_detail;

// A "webshop" snapshot wins over the user id. Otherwise a "kiosk-" user makes the sale a kiosk
// sale even if the snapshot says something else, and whatever remains is "pos".
QString verkoopKanaalVan(const std::optional<QString>& createdByUserId,
                         const std::optional<QString>& salesChannelSnapshot) {
    const QString channel = salesChannelSnapshot ? salesChannelSnapshot->trimmed().toLower() : QString();
    if (channel == QLatin1String("webshop"))
        return QStringLiteral("webshop");
    if (channel == QLatin1String("kiosk") ||
        (createdByUserId && createdByUserId->startsWith(QLatin1String("kiosk-"))))
        return QStringLiteral("kiosk");
    return QStringLiteral("pos");
}

// 2100 gives "21.00", then "21." and "21", so "21%, incl."; 550 gives "5.5%". A rate of 0 shows
// "-" in place of a percentage.
QString salesReportPercentLabel(qint64 basisPoints, bool pricesIncludeVat) {
    QString rate = QStringLiteral("-");
    if (basisPoints != 0) {
        rate = QString::number(static_cast<double>(basisPoints) / 100.0, 'f', 2);
        // The two decimals guarantee a point that stops this loop, so 1000 becomes "10" and does
        // not lose the zero of the whole number.
        while (rate.endsWith(QLatin1Char('0')))
            rate.chop(1);
        if (rate.endsWith(QLatin1Char('.')))
            rate.chop(1);
        rate += QLatin1Char('%');
    }
    return rate + QStringLiteral(", ") +
           (pricesIncludeVat ? QStringLiteral("incl.") : QStringLiteral("excl."));
}

// Finds which of the given returns were issued as a correction, by reading the reason from the
// payload of their journal entries. An empty input skips the query.
QSet<QString> SalesDashboardQuery::_teruggehaaldeRetourIds(const QStringList& saleIds) const {
    QSet<QString> result;
    if (saleIds.isEmpty())
        return result;
    auto st = _database.connection().prepare(std::string("SELECT sale_id, payload_json FROM "
                                                         "fiscal_journal_entries WHERE sale_id") +
                                             kReportInIds + " AND entry_type = 'sale_linked_retour_issued'");
    st.bindAll(reportIdListJson(saleIds));
    while (st.step()) {
        // Parses without exceptions: an unreadable payload is skipped, and that sale then counts
        // as an ordinary return instead of failing the whole report.
        const Json payload = Json::parse(st.read<QString>(1).toStdString(), nullptr, false);
        if (payload.is_discarded() || !payload.is_object())
            continue;
        const auto reason = payload.find("retourReason");
        if (reason != payload.end() && reason->is_string() && reason->get<std::string>() == "correctie")
            result.insert(st.read<QString>(0));
    }
    return result;
}

// Collects the returns, special line types, cancellations, receipt prints and receipt e-mails of
// the period. Without counted sales the line query is skipped, because its filter would find
// nothing; returns are still read, since a refunded one is not a counted sale.
CorrectiesEnGebeurtenissenSummary
SalesDashboardQuery::_loadCorrectiesEnGebeurtenissen(const SalesReportPeriodBounds& bounds,
                                                     bool hasCountedSales, const QStringList& locationIds,
                                                     const QStringList& tenantIds) const {
    auto& db = _database.connection();
    const qint64 from = reportBoundSeconds(bounds.start);
    const qint64 to = reportBoundSeconds(bounds.endExclusive);
    const QString tenants = reportIdListJson(tenantIds);
    const QString locations = reportIdListJson(locationIds);
    CorrectiesEnGebeurtenissenSummary summary;

    struct Return {
        QString id;
        qint64 total;
        bool linked;
    };
    std::vector<Return> returns;
    QStringList linkedIds;
    {
        auto st = db.prepare("SELECT s.id, s.total_cents, s.sale_type FROM sales s WHERE" +
                             kPeriodSalesWhere + " AND s.status = 'finalized' AND s.total_cents < 0");
        // The shared filter takes its parameters in the order tenants, locations, from, to; every
        // statement that contains it must bind them that way.
        st.bindAll(tenants, locations, from, to);
        while (st.step()) {
            const bool linked = st.read<QString>(2) == QLatin1String("linked_retour");
            returns.push_back({st.read<QString>(0), st.read<qint64>(1), linked});
            if (linked)
                linkedIds.push_back(returns.back().id);
        }
    }
    // Only linked returns are looked up, in one query for all of them. A negative sale of another
    // type therefore lands under retouren.
    const QSet<QString> takenBack = _teruggehaaldeRetourIds(linkedIds);
    for (const Return& r : returns) {
        // The totals here are negative, because the query selects sales below zero and the sign is
        // kept.
        auto& row = takenBack.contains(r.id) ? summary.teruggehaald : summary.retouren;
        row.count += 1;
        *row.totalCents += r.total;
    }

    if (hasCountedSales) {
        // Counts lines, not sales: two discount lines on one sale count as 2.
        auto st =
            db.prepare("SELECT l.line_type, count(*), coalesce(sum(l.total_cents), 0) FROM sales s "
                       "JOIN sale_lines l ON l.sale_id = s.id WHERE" +
                       kPeriodSalesWhere +
                       " AND s.status = 'finalized' AND s.payment_status != 'refunded' AND l.line_type IN "
                       "('discount', 'representation', 'waste', 'own_use') GROUP BY l.line_type");
        st.bindAll(tenants, locations, from, to);
        while (st.step()) {
            const QString type = st.read<QString>(0);
            // The last branch can stand for "own_use" because the IN list lets just four types
            // through. A type added to that list needs its own branch here, or it would be shown
            // as own use.
            CorrectiesEnGebeurtenissenRow* row = type == QLatin1String("discount") ? &summary.kortingen
                                                 : type == QLatin1String("representation")
                                                     ? &summary.representatie
                                                 : type == QLatin1String("waste") ? &summary.breuk
                                                                                  : &summary.eigenGebruik;
            row->count = st.read<qint64>(1);
            row->totalCents = st.read<qint64>(2);
        }
    }

    summary.annuleringen.count = db.queryScalar<qint64>("SELECT count(*) FROM sales s WHERE" +
                                                            kPeriodSalesWhere + " AND s.status = 'cancelled'",
                                                        tenants, locations, from, to)
                                     .value_or(0);
    // Counts stored documents by creation time. This statement and the next have no id sets, so
    // they bind only the two time bounds.
    summary.bonprints.count = db.queryScalar<qint64>("SELECT count(*) FROM print_documents WHERE type IN "
                                                     "('receipt', 'retour_receipt') AND created_at >= ? AND "
                                                     "created_at < ?",
                                                     from, to)
                                  .value_or(0);
    summary.emailBons.count =
        db.queryScalar<qint64>("SELECT count(*) FROM email_delivery_journal WHERE purpose = "
                               "'customer_receipt_email' AND created_at >= ? AND "
                               "created_at < ?",
                               from, to)
            .value_or(0);
    return summary;
}

// The order of the steps matters: the sale headers must be read before lines and payments, and the
// payment methods before anything is added to a drawer, since drawer keys and names come from
// them.
SalesDashboardSnapshot SalesDashboardQuery::load(const SalesDashboardLoadInput& input) const {
    auto& db = _database.connection();
    // The booking ids widen the filter on sales, ledger and invoice receipts. Payment methods, tax
    // rates and revenue groups are read with the register's own ids alone.
    const QStringList tenantIds = reportIdSet(input.tenantId, input.boekTenantId);
    const QStringList locationIds = reportIdSet(input.locationId, input.boekLocationId);
    const QString tenants = reportIdListJson(tenantIds);
    const QString locations = reportIdListJson(locationIds);
    const qint64 from = reportBoundSeconds(input.bounds.start);
    const qint64 to = reportBoundSeconds(input.bounds.endExclusive);

    SalesDashboardSnapshot snapshot;
    snapshot.tenantId = input.tenantId;
    snapshot.locationId = input.locationId;
    snapshot.deviceId = input.deviceId;
    snapshot.periodStart = input.bounds.start;
    snapshot.periodEndExclusive = input.bounds.endExclusive;
    snapshot.dagStartUur = input.dagStartUur;

    // Steps 1 to 4: the period's sales, their status totals and the counted sales.
    QHash<QString, CountedSale> counted;
    // A QHash has no dependable iteration order, so this list keeps the order of reading for the
    // drawer step and also supplies the sale count.
    QStringList countedOrder;
    std::map<QString, ChannelAgg> channels;
    {
        auto st =
            db.prepare("SELECT s.id, s.payment_status, s.settlement_type, s.total_cents, s.subtotal_cents, "
                       "s.tax_cents, s.tip_cents, s.change_cents, s.cashback_cents, s.rounding_cents, "
                       "s.created_by_user_id, s.sales_channel_snapshot, s.created_at FROM sales s WHERE" +
                       kPeriodSalesWhere + " AND s.status = 'finalized'");
        st.bindAll(tenants, locations, from, to);
        while (st.step()) {
            const QString status = st.read<QString>(1);
            const qint64 total = st.read<qint64>(3);
            // Covers refunded sales too; a status other than these four adds to none of the
            // totals.
            if (status == QLatin1String("unpaid"))
                snapshot.unpaidTotalCents += total;
            else if (status == QLatin1String("paid"))
                snapshot.paidTotalCents += total;
            else if (status == QLatin1String("partially_paid"))
                snapshot.partiallyPaidTotalCents += total;
            else if (status == QLatin1String("refunded"))
                snapshot.refundedTotalCents += total;
            // Stands before the refunded check, so a refunded sale on account is still part of
            // this total.
            if (st.read<QString>(2) == QLatin1String("account"))
                snapshot.accountSalesTotalCents += total;
            // From here on the loop sees counted sales only. A refunded sale must not reach the
            // map, or its payments and change would be able to enter the other figures.
            if (status == QLatin1String("refunded"))
                continue;
            CountedSale sale;
            sale.channel =
                verkoopKanaalVan(st.read<std::optional<QString>>(10), st.read<std::optional<QString>>(11));
            sale.changeCents = st.read<qint64>(7);
            sale.cashbackCents = st.read<qint64>(8);
            ChannelAgg& channel = channels[sale.channel];
            channel.count += 1;
            // Starts from the full sale total; the line step later takes gift cards and deposits
            // out again.
            channel.incl += total;
            snapshot.totals.omzetExclCents += st.read<qint64>(4);
            snapshot.totals.omzetBtwCents += st.read<qint64>(5);
            snapshot.totals.omzetInclCents += total;
            snapshot.tipTotalCents += st.read<qint64>(6);
            snapshot.changeTotalCents += sale.changeCents;
            snapshot.cashbackTotalCents += sale.cashbackCents;
            snapshot.roundingTotalCents += st.read<qint64>(9);
            const QDateTime createdAt = st.read<QDateTime>(12);
            // The query has no ordering, so the latest time is found by comparing.
            if (!snapshot.lastSaleAt || createdAt > *snapshot.lastSaleAt)
                snapshot.lastSaleAt = createdAt;
            const QString id = st.read<QString>(0);
            countedOrder.push_back(id);
            counted.insert(id, std::move(sale));
        }
    }
    // Returns that are not marked refunded count as sales here, and their negative totals lower
    // the revenue.
    snapshot.totals.aantalVerkopen = countedOrder.size();
    // The register's last sale of any period, so that an empty period after a Z does not read "never".
    if (const auto latest = db.queryScalar<qint64>(
            // Newest first along the creation-time index: the first finalized sale of the ids ends the read.
            std::string("SELECT s.created_at FROM sales s WHERE s.tenant_id") + kReportInIds +
                " AND s.location_id" + kReportInIds +
                " AND s.status = 'finalized' ORDER BY s.created_at DESC LIMIT 1",
            tenants, locations);
        latest)
        snapshot.lastSaleEverAt = QDateTime::fromSecsSinceEpoch(*latest, Qt::UTC);

    // Step 5: payment method facts, read for the register's own tenant.
    QHash<QString, PmMeta> methods;
    {
        // Also takes rows without a location. The drawer label is trimmed, so a label of spaces
        // counts as no label.
        auto st =
            db.prepare("SELECT id, name, drawer_label, behavior, change_drawer_payment_method_id FROM "
                       "payment_methods WHERE tenant_id = ? AND (location_id = ? OR location_id IS NULL)");
        st.bindAll(input.tenantId, input.locationId);
        while (st.step())
            methods.insert(st.read<QString>(0),
                           {st.read<std::optional<QString>>(1).value_or(QString()),
                            st.read<std::optional<QString>>(2).value_or(QString()).trimmed(),
                            st.read<std::optional<QString>>(3).value_or(QString()),
                            st.read<std::optional<QString>>(4).value_or(QString())});
    }
    // Prefers the stored name, then the built-in one, then the bare id, so a payment whose method
    // row is gone still gets a name.
    auto methodName = [&](const QString& id) {
        const auto it = methods.constFind(id);
        return it != methods.constEnd() && !it->name.isEmpty() ? it->name : builtInPaymentName(id);
    };
    std::map<QString, SalesDashboardDrawerBalanceRow> drawers;
    // Adds an amount, which may be negative, to the method's drawer. Two methods labelled "Lade 1"
    // both land on "label:Lade 1", while an unlabelled "cash" gets "pm:cash"; the prefixes keep a
    // label apart from a method id with the same text.
    auto addToDrawer = [&](const QString& methodId, qint64 delta) {
        const auto it = methods.constFind(methodId);
        const QString label = it != methods.constEnd() ? it->drawerLabel : QString();
        const QString key =
            label.isEmpty() ? QStringLiteral("pm:") + methodId : QStringLiteral("label:") + label;
        auto found = drawers.find(key);
        if (found == drawers.end())
            found = drawers
                        .emplace(key,
                                 SalesDashboardDrawerBalanceRow{
                                     key, label.isEmpty() ? methodName(methodId) : label, 0})
                        .first;
        found->second.balanceCents += delta;
    };

    // Step 6: corrections and events, invoice receipts.
    snapshot.correctiesEnGebeurtenissen =
        _loadCorrectiesEnGebeurtenissen(input.bounds, !countedOrder.isEmpty(), locationIds, tenantIds);
    {
        // Receipts without a location or device are included, but those of another device are not.
        // The period is tested on the time of receipt.
        auto st = db.prepare(std::string("SELECT paid_via, coalesce(sum(amount_cents), 0), count(*) FROM "
                                         "invoice_payments WHERE tenant_id") +
                             kReportInIds + " AND (location_id IS NULL OR location_id" + kReportInIds +
                             ") AND (device_id IS NULL OR device_id = ?) AND received_at >= ? AND "
                             "received_at < ? GROUP BY paid_via ORDER BY paid_via");
        // The device id goes between the id sets and the time bounds, as the placeholders require.
        st.bindAll(tenants, locations, input.deviceId, from, to);
        while (st.step()) {
            const QString via = st.read<QString>(0);
            snapshot.debiteurenontvangsten.push_back(
                {via, invoicePaidViaName(via), st.read<qint64>(1), st.read<qint64>(2)});
        }
    }

    // Feeds the ledger sums through addToDrawer, so methods with a common label are merged.
    // Movements without a payment method are left out.
    auto ledgerDrawers = [&] {
        auto st = db.prepare(std::string("SELECT payment_method_id, coalesce(sum(delta_cents), 0) FROM "
                                         "cash_drawer_transactions WHERE tenant_id") +
                             kReportInIds + " AND location_id" + kReportInIds +
                             " AND payment_method_id IS NOT NULL AND occurred_at >= ? AND occurred_at < ? "
                             "GROUP BY payment_method_id ORDER BY payment_method_id");
        st.bindAll(tenants, locations, from, to);
        while (st.step())
            addToDrawer(st.read<QString>(0), st.read<qint64>(1));
    };
    // Copies the drawers into the snapshot, so it must run once and after the last addToDrawer;
    // later amounts would not arrive, and a second call would add the rows again. Sorting ignores
    // case.
    auto finishDrawers = [&] {
        for (auto& [key, row] : drawers)
            snapshot.ladesaldo.push_back(row);
        std::stable_sort(snapshot.ladesaldo.begin(), snapshot.ladesaldo.end(),
                         [](const auto& a, const auto& b) { return a.name.toLower() < b.name.toLower(); });
    };

    // Step 7: without counted sales the lists stay empty.
    if (countedOrder.isEmpty()) {
        // The ledger can hold movements in a period without sales, so its balance is still read.
        // With drawer management off there are no payments to derive a balance from, and the list
        // stays empty.
        if (input.cashDrawerManagementEnabled)
            ledgerDrawers();
        finishDrawers();
        return snapshot;
    }

    // Steps 8 to 11: the lines of the counted sales with their product types.
    QHash<QString, QString> taxNames, groupNames;
    QHash<QString, bool> taxIncludes;
    {
        auto st = db.prepare("SELECT id, name, price_includes_tax FROM tax_rates WHERE tenant_id = ? AND "
                             "(location_id = ? OR location_id IS NULL)");
        st.bindAll(input.tenantId, input.locationId);
        while (st.step()) {
            taxNames.insert(st.read<QString>(0), st.read<std::optional<QString>>(1).value_or(QString()));
            // A rate without a stored flag is treated as tax included, the same default as for an
            // unknown rate id below.
            taxIncludes.insert(st.read<QString>(0), st.read<std::optional<bool>>(2).value_or(true));
        }
    }
    {
        auto st = db.prepare("SELECT id, name FROM revenue_groups WHERE tenant_id = ? AND "
                             "(location_id = ? OR location_id IS NULL)");
        st.bindAll(input.tenantId, input.locationId);
        while (st.step())
            groupNames.insert(st.read<QString>(0), st.read<std::optional<QString>>(1).value_or(QString()));
    }
    std::map<QString, AggGroup> groups;
    std::map<QString, AggTax> taxes;
    std::map<QString, AggProd> products;
    {
        // The left join keeps lines whose product no longer exists or that never had one; their
        // product type then reads as empty.
        auto st =
            db.prepare("SELECT l.sale_id, l.product_id, l.line_type, l.name, l.quantity, l.unit_price_cents, "
                       "l.total_cents, l.tax_rate_id, l.revenue_group_id, l.tax_rate_percent_basis_points, "
                       "l.is_weight_line, p.product_type FROM sales s JOIN sale_lines l ON l.sale_id = s.id "
                       "LEFT JOIN products p ON p.id = l.product_id WHERE" +
                       kPeriodSalesWhere + " AND s.status = 'finalized' AND s.payment_status != 'refunded'");
        st.bindAll(tenants, locations, from, to);
        while (st.step()) {
            // Gives the channel of the line. A line whose sale the header query did not return is
            // skipped, so lines and totals rest on the same sales.
            const auto sale = counted.constFind(st.read<QString>(0));
            if (sale == counted.constEnd())
                continue;
            ChannelAgg& channel = channels[sale->channel];
            const auto productId = st.read<std::optional<QString>>(1);
            const QString lineType = st.read<QString>(2);
            const QString name = st.read<QString>(3);
            const double quantity = st.read<double>(4);
            const qint64 unit = st.read<qint64>(5);
            const qint64 net = st.read<qint64>(6);
            const auto taxRateId = st.read<std::optional<QString>>(7);
            const auto groupId = st.read<std::optional<QString>>(8);
            const qint64 bp = st.read<std::optional<qint64>>(9).value_or(0);
            const bool weight = st.read<std::optional<bool>>(10).value_or(false);
            const QString productType = st.read<std::optional<QString>>(11).value_or(QString());

            qint64 btw = 0;
            // The stored line total shows which way tax is worked out. With unit price 1000 and
            // quantity 2 the gross is 2000: a line total of 2000 is taken as the net base, while a
            // total of 1653 means that 2000 already includes the tax. Without a positive rate the
            // tax stays 0.
            if (bp > 0) {
                const qint64 gross = roundHalfAwayFromZero(static_cast<double>(unit) * quantity);
                btw = net == gross ? TaxAmountMath::taxCentsFromNetTaxableBase(net, bp)
                                   : TaxAmountMath::taxCentsFromGrossInclusiveLine(gross, bp);
            }
            // The product type is checked as well, so a plain "product" line that sells a gift
            // card is recognised. A line matching both tests is booked as a gift card.
            const bool giftCard =
                lineType == QLatin1String("gift_card") || productType == QLatin1String("gift_card");
            const bool deposit =
                lineType == QLatin1String("deposit") || productType == QLatin1String("deposit");
            // The sale headers already put these amounts into revenue, so they are taken out here
            // and reported separately. A sale of 3000 with an untaxed gift card of 2500 leaves 500
            // as revenue. The continue also keeps the line out of groups, tax rates and articles.
            if (giftCard || deposit) {
                const qint64 incl = net + btw;
                snapshot.totals.omzetInclCents -= incl;
                channel.incl -= incl;
                snapshot.totals.omzetExclCents -= net;
                snapshot.totals.omzetBtwCents -= btw;
                (giftCard ? snapshot.giftCardsIssuedCents : snapshot.statiegeldCents) += incl;
                continue;
            }
            // Lines without a group are gathered under "unknown", which gets a readable name when
            // the rows are built.
            AggGroup& group = groups[groupId && !groupId->isEmpty() ? *groupId : QStringLiteral("unknown")];
            group.net += net;
            group.btw += btw;
            group.quantity += quantity;
            const QString taxKey =
                taxRateId && !taxRateId->isEmpty() ? *taxRateId : QStringLiteral("unknown");
            AggTax& tax = taxes[taxKey];
            tax.base += net;
            tax.btw += btw;
            // A line without a rate does not wipe out the rate found on an earlier line.
            if (bp != 0)
                tax.basisPoints = bp;
            tax.pricesIncludeVat = taxIncludes.value(taxKey, true);

            const QString trimmedId = productId ? productId->trimmed() : QString();
            // A modifier counts as an article only if it has a product id. Other types, such as
            // discounts, stop here but have already been added to their group and tax rate.
            const bool isArticle = lineType == QLatin1String("product") ||
                                   (lineType == QLatin1String("modifier") && !trimmedId.isEmpty());
            if (!isArticle)
                continue;
            // Without a product id the name identifies the article, so "Cola " and "cola" share a
            // row that shows the spelling read first. The prefix keeps such a key apart from an
            // id.
            const QString key =
                !trimmedId.isEmpty() ? trimmedId : QStringLiteral("name:") + name.trimmed().toLower();
            // Adds the line to the period's list and to that of its channel, so the channel lists
            // add up to the overall one.
            for (auto* target : {&products, &channel.products}) {
                auto [it, inserted] = target->try_emplace(key);
                if (inserted)
                    it->second.name = name;
                it->second.quantity += quantity;
                it->second.net += net;
                it->second.btw += btw;
                it->second.weight = it->second.weight || weight;
            }
        }
    }

    // Step 12: the payments of the counted sales.
    std::map<QString, qint64> payments;
    {
        // Sorting by rowid fixes the order of the payments within a sale, which decides the first
        // match in the drawer step.
        auto st = db.prepare(
            "SELECT p.sale_id, p.payment_method_id, p.amount_cents FROM sales s JOIN sale_payments "
            "p ON p.sale_id = s.id WHERE" +
            kPeriodSalesWhere +
            " AND s.status = 'finalized' AND s.payment_status != 'refunded' ORDER BY p.rowid");
        st.bindAll(tenants, locations, from, to);
        while (st.step()) {
            const auto sale = counted.find(st.read<QString>(0));
            if (sale == counted.end())
                continue;
            const QString method = st.read<QString>(1);
            const qint64 amount = st.read<qint64>(2);
            payments[method] += amount;
            channels[sale->channel].payments[method] += amount;
            sale->payments.emplace_back(method, amount);
        }
    }

    // Step 14: drawers.
    if (input.cashDrawerManagementEnabled) {
        ledgerDrawers();
    } else {
        // A method with a stored row is judged by its behavior; one without is judged by its id,
        // so "cash" still works when no such row exists.
        auto behaves = [&](const QString& id, const char* behavior) {
            const auto it = methods.constFind(id);
            return it != methods.constEnd() ? it->behavior == QLatin1String(behavior)
                                            : id == QLatin1String(behavior);
        };
        auto changeDrawerOf = [&](const QString& id) {
            const auto it = methods.constFind(id);
            return it != methods.constEnd() && !it->changeDrawerPaymentMethodId.isEmpty()
                       ? it->changeDrawerPaymentMethodId
                       : id;
        };
        // Rebuilds the drawers from the sales: a cash payment of 2000 with 250 change adds 2000
        // and then takes off 250, leaving 1750.
        for (const QString& id : countedOrder) {
            const CountedSale& sale = counted[id];
            for (const auto& [method, amount] : sale.payments)
                addToDrawer(method, amount);
            if (sale.changeCents > 0) {
                // If no payment behaves as cash, the change is charged to the drawer of "cash".
                QString method = QStringLiteral("cash");
                for (const auto& payment : sale.payments)
                    if (behaves(payment.first, "cash")) {
                        method = payment.first;
                        break;
                    }
                addToDrawer(changeDrawerOf(method), -sale.changeCents);
            }
            if (sale.cashbackCents > 0) {
                // Cashback belongs to the first electronic payment, else to the first payment,
                // else to "card". If that method points to "cash" for its change, a cashback of
                // 1000 lowers the cash drawer and leaves the card balance alone.
                QString method = sale.payments.empty() ? QStringLiteral("card") : sale.payments.front().first;
                for (const auto& payment : sale.payments)
                    if (behaves(payment.first, "electronic")) {
                        method = payment.first;
                        break;
                    }
                addToDrawer(changeDrawerOf(method), -sale.cashbackCents);
            }
        }
    }
    finishDrawers();

    // Step 15: the rows.
    auto nameOf = [](const QHash<QString, QString>& names, const QString& id) {
        const QString name = names.value(id);
        if (!name.isEmpty())
            return name;
        // A group or rate without a stored name shows its id, apart from the collecting key
        // "unknown".
        return id == QLatin1String("unknown") ? QStringLiteral("(onbekend)") : id;
    };
    // Groups and tax rates stay in the id order of their maps; articles and payments are sorted by
    // amount.
    for (const auto& [id, agg] : groups)
        snapshot.revenueGroups.push_back(
            {id, nameOf(groupNames, id), agg.net, agg.btw, agg.net + agg.btw, agg.quantity});
    for (const auto& [id, agg] : taxes)
        snapshot.taxRates.push_back({id, nameOf(taxNames, id),
                                     salesReportPercentLabel(agg.basisPoints, agg.pricesIncludeVat), agg.base,
                                     agg.btw, agg.base + agg.btw});
    snapshot.verkochteArtikelen = productRows(products);
    auto paymentRows = [&](const std::map<QString, qint64>& sums) {
        std::vector<SalesDashboardPaymentRow> rows;
        for (const auto& [id, amount] : sums)
            rows.push_back({id, methodName(id), amount});
        // Highest amount first; equal amounts keep the order of their ids.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.amountCents > b.amountCents; });
        return rows;
    };
    snapshot.betaalwijzen = paymentRows(payments);
    // Fixes the order of the channels and skips those without sales. These are the three values
    // verkoopKanaalVan can return; a new channel has to be added here too, or it would count in
    // the totals without a row of its own.
    for (const char* key : {"pos", "kiosk", "webshop"}) {
        const auto it = channels.find(QString::fromLatin1(key));
        if (it == channels.end() || it->second.count == 0)
            continue;
        snapshot.perKanaal.push_back({it->first, channelName(it->first), it->second.count, it->second.incl,
                                      paymentRows(it->second.payments), productRows(it->second.products)});
    }
    return snapshot;
}

} // namespace venquil
