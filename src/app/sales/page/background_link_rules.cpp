/*
 * Turns counts into operator notices and stored orders into an open-tables summary, keeping no
 * state between calls. The notice functions return none when there is nothing to tell, so a caller
 * can pass on whatever it gets. The summary adds up this register's tables first and then the
 * copies from other registers, with one set of order ids deciding which copies are new.
 */
#include "app/sales/page/background_link_rules.h"

#include "app/sales/page/hub_event_reactions.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "core/json/qt_json.h"
#include "core/repositories/orders/remote_order_snapshot_repository.h"
#include "core/use_cases/sales/tables/tables_overview_query.h"
#include "services/hub/lan_status_report.h"

#include <nlohmann/json.hpp>

#include <QSet>
#include <QStringList>

namespace venquil {

namespace background_link_rules_detail {

// `rest` brings its own leading space: 1 gives "1 betaling hersteld als mislukt", 3 gives "3
// betalingen hersteld als mislukt".
QString herstelZin(int count, const char* rest) {
    return QString::number(count) + QStringLiteral(" betaling") +
           (count >= 2 ? QStringLiteral("en") : QString()) + QString::fromUtf8(rest);
}

void neemOudsteOver(std::optional<QDateTime>& oudste, const std::optional<QDateTime>& kandidaat) {
    // A missing or invalid time leaves the earliest one as it was. QDateTime compares moments, so
    // times in different zones compare correctly before the result is kept in UTC.
    if (kandidaat && kandidaat->isValid() && (!oudste || *kandidaat < *oudste))
        oudste = kandidaat->toUTC();
}

} // namespace background_link_rules_detail

std::optional<PosPageNotice> keukenbonnenWachtMelding(int laatstGezien, int nu) {
    // The text names all waiting tickets, not just the new ones: from 2 to 5 it says 5.
    if (nu > laatstGezien) {
        const QString rest = QStringLiteral(
            "nog niet bij de keuken. De kassa probeert het opnieuw zodra de hoofdkassa bereikbaar is.");
        const QString text = nu == 1 ? QStringLiteral("Keukenbon ") + rest
                                     : QString::number(nu) + QStringLiteral(" keukenbonnen ") + rest;
        return PosPageNotice{text, 8000};
    }
    // A partial drop stays silent: 5 to 2 gives no notice, 5 to 0 gives this one.
    if (nu == 0 && laatstGezien > 0)
        return PosPageNotice{QStringLiteral("Keukenbonnen alsnog bezorgd."), 4000};
    return std::nullopt;
}

std::optional<PosPageNotice> ccvHerstelMelding(int completed, int failed, int reconciled, int finalized) {
    using background_link_rules_detail::herstelZin;
    QStringList zinnen;
    // `finalized` only adds words to this phrase, whatever its size; without completed payments it
    // is not mentioned.
    if (completed > 0)
        zinnen.append(herstelZin(completed, " hersteld als geslaagd") +
                      (finalized >= 1 ? QStringLiteral(" en afgeboekt") : QString()));
    if (failed > 0)
        zinnen.append(herstelZin(failed, " hersteld als mislukt"));
    if (reconciled > 0)
        zinnen.append(herstelZin(reconciled, " vereist handmatige controle — controleer pinautomaat"));
    if (zinnen.isEmpty())
        return std::nullopt;
    PosPageNotice notice;
    // With completed 2, failed 1, reconciled 0 and finalized 1: "PIN herstel: 2 betalingen
    // hersteld als geslaagd en afgeboekt — 1 betaling hersteld als mislukt".
    notice.text = QStringLiteral("PIN herstel: ") + zinnen.join(QStringLiteral(" — "));
    notice.durationMs = 14000;
    notice.kind = reconciled > 0 ? QStringLiteral("warning") : QStringLiteral("default");
    notice.actionLabel = QStringLiteral("OK");
    notice.persistent = true;
    return notice;
}

std::optional<PosPageNotice> betaaldeVerkopenAfgerondMelding(int finished) {
    if (finished < 1)
        return std::nullopt;
    PosPageNotice notice;
    notice.text =
        finished == 1
            ? QStringLiteral("Een betaalde verkoop was bij het afsluiten nog niet afgerond en is nu "
                             "afgerond. De bon staat in het journaal.")
            : QStringLiteral("%1 betaalde verkopen waren bij het afsluiten nog niet afgerond en zijn "
                             "nu afgerond. De bonnen staan in het journaal.")
                  .arg(finished);
    notice.durationMs = 14000;
    notice.kind = QStringLiteral("default");
    notice.actionLabel = QStringLiteral("OK");
    notice.persistent = true;
    return notice;
}

QString bedrijfsdagSleutelVan(const QDateTime& time) {
    // The register's time zone decides: 23:30 UTC on 5 March is 00:30 on 6 March at UTC+1, so the
    // key ends in "03-06".
    const QDate day = time.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

OpenTafelStand openTafelStandVan(AppDatabase& database, const QString& locationId, const QString& tenantId,
                                 const QString& ownDeviceId) {
    using background_link_rules_detail::neemOudsteOver;
    OpenTafelStand stand;
    QSet<QString> eigenOrders;
    for (const TableOverviewDto& table : TablesOverviewQuery(database).list(locationId, tenantId)) {
        if (table.orderIds.isEmpty())
            continue;
        // Counts bills, not tables: a table with two bills adds 2, while its total and opening
        // time are taken once for the whole table.
        stand.aantal += table.orderIds.size();
        stand.totaalCents += table.totalCents;
        neemOudsteOver(stand.oudsteGeopendOp, table.openedAt);
        for (const QString& orderId : table.orderIds)
            eigenOrders.insert(orderId);
    }
    // The copies of the other registers' table orders; a copy of one of this register's own is not counted
    // twice.
    for (const Json& snapshot : RemoteOrderSnapshotRepository(database).listTableOrders(locationId)) {
        const std::optional<QString> orderId = hubPayloadText(snapshot, "orderId");
        // A copy without an order id is skipped, since it cannot be checked for duplicates. One
        // that names no source device differs from this register and still counts.
        if (!orderId || eigenOrders.contains(*orderId) ||
            hubPayloadText(snapshot, "sourceDeviceId") == ownDeviceId)
            continue;
        // Remembered as well, so a second copy of the same order adds nothing.
        eigenOrders.insert(*orderId);
        stand.aantal += 1;
        // Without a usable total the order still counts, with 0 cents.
        stand.totaalCents += hubPayloadInteger(snapshot, "totalCents").value_or(0);
        // Text that is no ISO date parses to an invalid time, which neemOudsteOver ignores.
        if (const std::optional<QString> opened = hubPayloadText(snapshot, "orderCreatedAt"))
            neemOudsteOver(stand.oudsteGeopendOp, QDateTime::fromString(*opened, Qt::ISODateWithMs));
    }
    return stand;
}

} // namespace venquil
