/*
 * Builds the list of finished kitchen orders and carries out the actions on its rows. show() takes
 * the orders from the controller, and kdsArchiveRows() filters, sorts and cuts them and decides
 * per row which texts and which way back apply. rows() hands the result to the view as maps, and
 * the view returns an order id to serve() or back(). These look the id up in the stored rows, call
 * the controller and close the archive. The controller is looked up anew for each action, since it
 * can be absent.
 */
#include "app/kds/kds_archive_model.h"

#include "app/kds/kds_page_rules.h"
#include "app/kds/kds_ticket_grid_rules.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/kitchen/kds_screen_controller.h"

#include <QVariantMap>

#include <algorithm>

namespace venquil {

// An explicit order number wins; otherwise it is cut from the source reference. Table "T4" with
// source "T4-118" gives "118", while "T40-7" does not match because the dash belongs to the
// prefix.
std::optional<QString> kdsArchiveOrderNumber(const KitchenOrder& order) {
    if (order.orderNoRef && !order.orderNoRef->isEmpty())
        return order.orderNoRef;
    if (order.tableRef && !order.tableRef->isEmpty()) {
        const QString prefix = *order.tableRef + QLatin1Char('-');
        if (order.sourceRef.startsWith(prefix))
            return order.sourceRef.mid(prefix.size());
    }
    return std::nullopt;
}

std::vector<KdsArchiveRow> kdsArchiveRows(const KitchenOrderList& orders,
                                          const std::optional<KdsSettingsView>& settings,
                                          const KdsStrings& strings) {
    // The grid's finished rule; the station filter does not apply.
    const QString bumpMode = kdsBumpMode(settings);
    std::vector<KitchenOrder> finished;
    for (const KitchenOrder& order : orders) {
        if (kdsIsFinished(order, bumpMode))
            finished.push_back(order);
    }
    kdsSortFinished(finished);
    // Cut after sorting, so the orders dropped are the last ones in the finished order and not
    // arbitrary ones.
    if (finished.size() > static_cast<std::size_t>(kKdsArchiveRows))
        finished.resize(kKdsArchiveRows);

    const bool expedite = settings && settings->isExpediteMode();
    std::vector<KdsArchiveRow> rows;
    rows.reserve(finished.size());
    for (const KitchenOrder& order : finished) {
        KdsArchiveRow row;
        row.orderId = order.kitchenOrderId;
        row.served = order.status == KitchenOrderStatus::served;
        if (order.tableRef && !order.tableRef->isEmpty())
            row.tableRef = order.tableRef;
        row.orderNumber = kdsArchiveOrderNumber(order);
        // The source reference is a fallback, so that a row with neither table nor order number
        // can still be told apart.
        if (!row.tableRef && !row.orderNumber)
            row.sourceRef = order.sourceRef;
        if (order.customerRef && !order.customerRef->isEmpty())
            row.customerRef = order.customerRef;
        if (row.served) {
            row.subtitle = strings.servedAtTime(kdsTimeLabel(order.servedAt.value_or(order.updatedAt)));
            row.backLabel = strings.archiveRecall();
            row.back = KdsArchiveBack::recall;
        } else {
            row.subtitle = strings.readySince(kdsTimeLabel(kdsArchiveTime(order)));
            row.showServe = true;
            row.backLabel = expedite ? strings.archiveRecall() : strings.archiveBackToPrep();
            // The row stores its action apart from its label, because unstage and recall share the
            // same label text.
            row.back = expedite ? KdsArchiveBack::unstage : KdsArchiveBack::unbump;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

KdsArchiveModel::KdsArchiveModel(ControllerLookup controller, QObject* parent)
    : QObject(parent), _controller(std::move(controller)) {}

// Without a controller this returns false, emits nothing and leaves the earlier rows and open
// state as they were. Otherwise the rows are a snapshot: later order changes do not appear until
// the next show().
bool KdsArchiveModel::show(const std::optional<KdsSettingsView>& settings, const KdsStrings& strings) {
    KdsScreenController* controller = _controller ? _controller() : nullptr;
    if (!controller) {
        vlog(QStringLiteral("kds_shell_page: archief niet geopend: KdsService niet gestart"));
        return false;
    }
    _strings = strings;
    _rows = kdsArchiveRows(controller->allOrders(), settings, strings);
    _open = true;
    Q_EMIT changed();
    return true;
}

// Absent optionals become empty strings. The way back is not passed along; back() finds it again
// by order id.
QVariantList KdsArchiveModel::rows() const {
    QVariantList list;
    for (const KdsArchiveRow& row : _rows) {
        QVariantMap map;
        map.insert(QStringLiteral("orderId"), row.orderId);
        map.insert(QStringLiteral("served"), row.served);
        map.insert(QStringLiteral("tableRef"), row.tableRef.value_or(QString()));
        map.insert(QStringLiteral("orderNumber"),
                   row.orderNumber ? QStringLiteral("ORDER: ") + *row.orderNumber : QString());
        map.insert(QStringLiteral("sourceRef"), row.sourceRef.value_or(QString()));
        map.insert(QStringLiteral("customerRef"), row.customerRef.value_or(QString()));
        map.insert(QStringLiteral("subtitle"), row.subtitle);
        map.insert(QStringLiteral("showServe"), row.showServe);
        map.insert(QStringLiteral("backLabel"), row.backLabel);
        list.push_back(map);
    }
    return list;
}

KdsArchiefRijIndeling kdsArchiefRijIndeling(double breedte, double tekst, double knoppen) {
    KdsArchiefRijIndeling indeling;
    indeling.marge = breedte < kKdsArchiefSmal ? 12 : 24;
    // Clamped because a very narrow width would make the remainder negative.
    const double binnen = std::max(0.0, breedte - 2 * indeling.marge - kKdsArchiefIcoonKolom);
    // 16 between the text and the buttons.
    indeling.knoppenOnder = tekst + 16 + knoppen > binnen;
    indeling.tekstBreedte = indeling.knoppenOnder ? binnen : std::min(tekst, binnen);
    return indeling;
}

QVariantMap KdsArchiveModel::rijIndeling(double breedte, double tekst, double knoppen) const {
    const KdsArchiefRijIndeling indeling = kdsArchiefRijIndeling(breedte, tekst, knoppen);
    return {{QStringLiteral("marge"), indeling.marge},
            {QStringLiteral("knoppenOnder"), indeling.knoppenOnder},
            {QStringLiteral("tekstBreedte"), indeling.tekstBreedte}};
}

// The pointer refers into _rows, so it is valid until show() or close() changes them.
const KdsArchiveRow* KdsArchiveModel::row(const QString& orderId) const {
    for (const KdsArchiveRow& row : _rows) {
        if (row.orderId == orderId)
            return &row;
    }
    return nullptr;
}

void KdsArchiveModel::serve(const QString& orderId) {
    const KdsArchiveRow* listed = row(orderId);
    KdsScreenController* controller = _controller ? _controller() : nullptr;
    // An unknown id, a row without the serve button or an absent controller skips the call, yet
    // the archive still closes.
    if (listed && listed->showServe && controller)
        controller->serveOrder(orderId);
    close();
}

void KdsArchiveModel::back(const QString& orderId) {
    const KdsArchiveRow* listed = row(orderId);
    KdsScreenController* controller = _controller ? _controller() : nullptr;
    if (listed && controller) {
        // The choice follows the settings at the time of show(), so the action matches the label
        // the user saw. It must run before close(), which clears the row that listed points to.
        switch (listed->back) {
        case KdsArchiveBack::recall:
            controller->recallOrder(orderId);
            break;
        case KdsArchiveBack::unstage:
            controller->unstageOrder(orderId);
            break;
        case KdsArchiveBack::unbump:
            controller->unbumpOrder(orderId);
            break;
        }
    }
    close();
}

void KdsArchiveModel::close() {
    // Closing twice emits changed() just once. The state is updated before the signal, so
    // listeners already read a closed, empty archive.
    if (!_open)
        return;
    _open = false;
    _rows.clear();
    Q_EMIT changed();
}

} // namespace venquil
