#include "core/kitchen/intake/kp_print_ticket.h"

#include "core/domain/kitchen/kitchen_json.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_codec.h"
#include "core/kitchen/intake/kitchen_intake_ids.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace venquil {

namespace kp_print_ticket_detail {

const QRegularExpression& whiteSpaceRun() {
    static const QRegularExpression pattern(QStringLiteral("\\s+"));
    return pattern;
}

// Half away from zero, made positive, held between 1 and 999.
int kitchenQuantityOf(double quantity) {
    if (!std::isfinite(quantity))
        return 1;
    return static_cast<int>(std::clamp(std::round(std::fabs(quantity)), 1.0, 999.0));
}

std::optional<int> wholeNumber(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    bool ok = false;
    const int value = text->trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace kp_print_ticket_detail

using namespace kp_print_ticket_detail;

QString KitchenTicketCut::text() const {
    return QString::number(lines) + QStringLiteral(" regels, ") + QString::number(details) +
           QStringLiteral(" opties/teksten weggelaten, ") + QString::number(names) +
           QStringLiteral(" namen ingekort (max. ") + QString::number(kKitchenTicketMaxLines) +
           QStringLiteral(" regels per bon, ") + QString::number(kKitchenTicketMaxDetails) +
           QStringLiteral(" opties/teksten per regel, ") + QString::number(kKitchenTicketMaxNameLength) +
           QStringLiteral(" tekens per naam)");
}

KitchenTicketCut boundKitchenTicket(KpPrintTicket& ticket) {
    KitchenTicketCut cut;
    int mainItems = 0;
    // Details per kept product line, by its record.
    QHash<QString, int> details;
    std::vector<KpPrintItem> kept;
    kept.reserve(std::min<std::size_t>(ticket.items.size(), kKitchenTicketMaxLines * 4));
    for (KpPrintItem& item : ticket.items) {
        if (item.isMainItem()) {
            if (mainItems >= kKitchenTicketMaxLines) {
                ++cut.lines;
                continue;
            }
            ++mainItems;
            details.insert(item.record, 0);
        } else if (item.parentRecord) {
            const auto parent = details.find(*item.parentRecord);
            if (parent == details.end())
                continue; // its line was left out
            if (*parent >= kKitchenTicketMaxDetails) {
                ++cut.details;
                continue;
            }
            ++*parent;
        }
        if (item.name.size() > kKitchenTicketMaxNameLength) {
            item.name = item.name.left(kKitchenTicketMaxNameLength - 1) + QStringLiteral("…");
            ++cut.names;
        }
        kept.push_back(std::move(item));
    }
    ticket.items = std::move(kept);
    return cut;
}

std::vector<KpPrintItem> KpPrintTicket::mainItems() const {
    std::vector<KpPrintItem> result;
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [](const KpPrintItem& item) { return item.isMainItem(); });
    return result;
}

QString KpPrintTicket::dedupKey() const {
    const QString machinePart = machine.value_or(QString()).trimmed().toUpper();
    const QString datePart =
        currentDate.value_or(QString()).trimmed().toUpper().replace(whiteSpaceRun(), QStringLiteral(" "));
    return machinePart + QLatin1Char('|') + datePart + QLatin1Char('|') + consec;
}

QString KpPrintTicket::effectiveSourceRef() const {
    if (table && check)
        return *table + QLatin1Char('-') + *check;
    if (table)
        return *table;
    qsizetype zeros = 0;
    while (zeros < consec.size() && consec.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return zeros == consec.size() ? consec : consec.mid(zeros);
}

KpPrintParseException::KpPrintParseException(const QString& message)
    : std::runtime_error((QStringLiteral("KpPrintParseException: ") + message).toStdString()),
      _message(message) {}

QString KpPrintParseException::toString() const {
    return QStringLiteral("KpPrintParseException: ") + _message;
}

KpPrintMapper::KpPrintMapper(KitchenStationResolver resolver)
    : KpPrintMapper(std::move(resolver), SystemClock::instance(), UuidIdSource::instance()) {}

KpPrintMapper::KpPrintMapper(KitchenStationResolver resolver, const Clock& clock, IdSource& ids)
    : _resolver(std::move(resolver)), _clock(&clock), _ids(&ids) {}

QString KpPrintMapper::deterministicOrderId(const KpPrintTicket& ticket) {
    return kitchenNameBasedId(QStringLiteral("kpprint://order/") + ticket.dedupKey());
}

QString KpPrintMapper::deterministicEventId(const KpPrintTicket& ticket) {
    return QStringLiteral("kpprint-") + ticket.dedupKey();
}

std::optional<KitchenEvent> KpPrintMapper::toKitchenEvent(const KpPrintTicket& ticket) const {
    const QString kitchenOrderId = deterministicOrderId(ticket);
    const QDateTime now = _clock->nowUtc().toLocalTime();

    QHash<QString, std::vector<const KpPrintItem*>> children;
    for (const auto& item : ticket.items)
        if (item.parentRecord)
            children[*item.parentRecord].push_back(&item);

    std::vector<KitchenLine> lines;
    int number = 0;
    for (const auto& item : ticket.items) {
        if (!item.isMainItem())
            continue;
        ++number;
        QStringList notes;
        QStringList modifiers;
        for (const KpPrintItem* child : children.value(item.record)) {
            if (child->name.isEmpty())
                continue;
            if (child->textMessage)
                notes << child->name;
            else if (child->condiment)
                modifiers << child->name;
        }
        const std::optional<QString> hint = item.groupName ? item.groupName : item.departmentName;
        std::optional<QString> station;
        if (_resolver)
            station = _resolver(item.record, item.name, hint);
        const bool retour = item.quantity < 0;

        KitchenLine line;
        line.kitchenLineId = kitchenOrderId + QStringLiteral("-l") + QString::number(number);
        line.kitchenOrderId = kitchenOrderId;
        line.productName = item.name;
        line.quantity = kitchenQuantityOf(item.quantity);
        line.stationId = station && !station->isEmpty() ? *station : QStringLiteral("default");
        line.courseNumber = wholeNumber(item.categoryNumber).value_or(0);
        line.category = hint;
        if (!notes.isEmpty())
            line.notes = notes.join(QStringLiteral(" · "));
        line.modifiers = modifiers;
        line.sourceLineRef = item.record;
        line.status = retour ? KitchenLineStatus::cancelled : KitchenLineStatus::pending;
        line.cancelled = retour;
        line.preparedQuantity = 0;
        line.priority = 0;
        line.createdAt = now;
        line.updatedAt = now;
        lines.push_back(std::move(line));
    }
    if (std::none_of(lines.begin(), lines.end(), [](const KitchenLine& line) { return !line.cancelled; }))
        return std::nullopt;

    KitchenOrder order;
    order.kitchenOrderId = kitchenOrderId;
    order.sourceRef = ticket.effectiveSourceRef();
    order.sourceSystem = KitchenSourceSystem::icrtouch;
    order.status = KitchenOrderStatus::received;
    order.tableRef = ticket.table;
    order.covers = ticket.covers;
    order.customerRef = ticket.customer;
    order.waiterRef = ticket.waiter;
    order.machineRef = ticket.machine;
    order.orderNoRef = ticket.check;
    order.lines = std::move(lines);
    order.createdAt = now;
    order.updatedAt = now;

    Json kpprint = Json::object();
    kpprint["consec"] = ticket.consec;
    kpprint["table"] = kitchen_json::optionalText(ticket.table);
    kpprint["check"] = kitchen_json::optionalText(ticket.check);
    kpprint["collection_point"] = kitchen_json::optionalText(ticket.collectionPoint);
    kpprint["covers"] = kitchen_json::optionalInt(ticket.covers);
    kpprint["waiter"] = kitchen_json::optionalText(ticket.waiter);
    kpprint["machine"] = kitchen_json::optionalText(ticket.machine);
    Json payload = Json::object();
    payload["kitchen_order"] = KitchenOrderCodec::toMap(order);
    payload["kpprint"] = std::move(kpprint);

    bool sequenceOk = false;
    const qint64 sequence = ticket.consec.toLongLong(&sequenceOk);

    KitchenEvent event;
    event.eventId = _ids->newId();
    event.eventType = KitchenEventType::orderReceived;
    event.sourceOrderId = ticket.consec;
    event.sourceSystem = KitchenSourceSystem::icrtouch;
    event.sourceEventId = deterministicEventId(ticket);
    event.sourceSequence = sequenceOk ? sequence : 0;
    event.occurredAt = now;
    event.payload = jsonText(payload);
    return event;
}

} // namespace venquil
