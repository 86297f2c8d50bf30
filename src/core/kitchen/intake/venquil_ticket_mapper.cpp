#include "core/kitchen/intake/venquil_ticket_mapper.h"

#include "core/kitchen/intake/kp_print_ticket.h"

#include "core/domain/kitchen/kitchen_json.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_codec.h"
#include "core/kitchen/intake/kitchen_intake_ids.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <vector>

namespace venquil {

namespace venquil_ticket_mapper_detail {

using namespace kitchen_json;

// "quantity" as a real number; absent counts as 0.
double quantityOf(const Json& line) {
    const Json* value = member(line, "quantity");
    if (!value)
        return 0;
    if (!value->is_number())
        throw KitchenCodecError(QStringLiteral("veld \"quantity\": getal verwacht"));
    return value->get<double>();
}

bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

std::optional<QString> lineNote(bool addition, const std::optional<QString>& reason, bool retour) {
    std::optional<QString> label;
    if (retour)
        label = QStringLiteral("Retour");
    else if (addition)
        label = QStringLiteral("Bijbesteld");
    const QString trimmedReason = reason ? reason->trimmed() : QString();
    if (label)
        return trimmedReason.isEmpty() ? *label : *label + QStringLiteral(" · ") + trimmedReason;
    if (!trimmedReason.isEmpty())
        return trimmedReason;
    return std::nullopt;
}

// "orderNumber": the register writes it as text, the format says number; both are read.
std::optional<QString> orderNumberText(const Json& ticket) {
    const Json* value = member(ticket, "orderNumber");
    if (!value)
        return std::nullopt;
    if (value->is_number())
        return QString::number(numberToInt(*value, "orderNumber"));
    if (value->is_string()) {
        const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    throw KitchenCodecError(QStringLiteral("veld \"orderNumber\": getal verwacht"));
}

const Json* onlineObject(const Json& ticket) {
    const Json* online = member(ticket, "online");
    if (online && !online->is_object())
        throw KitchenCodecError(QStringLiteral("veld \"online\": object verwacht"));
    return online;
}

const Json* linesOf(const Json& ticket) {
    const Json* lines = member(ticket, "lines");
    if (lines && !lines->is_array())
        throw KitchenCodecError(QStringLiteral("veld \"lines\": lijst verwacht"));
    return lines;
}

std::optional<QString> textIfSet(const Json& object, const char* key) {
    const Json* value = object.is_object() ? member(object, key) : nullptr;
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(value->get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

} // namespace venquil_ticket_mapper_detail

using namespace venquil_ticket_mapper_detail;

int kitchenWholeQuantity(double quantity) {
    if (!std::isfinite(quantity) || quantity == 0)
        return 0;
    const double magnitude = std::min(std::max(std::round(std::fabs(quantity)), 1.0), 999999.0);
    return quantity < 0 ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
}

QString onlineKopKorteTekst(const Json& online) {
    if (!online.is_object())
        return {};
    const bool bezorgen = textIfSet(online, "soort") == QStringLiteral("bezorgen");
    QString when = QStringLiteral("zo snel mogelijk");
    if (const auto tijd = textIfSet(online, "tijd")) {
        const QDateTime time = QDateTime::fromString(*tijd, Qt::ISODateWithMs);
        if (time.isValid())
            when = time.toLocalTime().toString(QStringLiteral("HH:mm"));
    }
    QStringList parts{(bezorgen ? QStringLiteral("Bezorgen ") : QStringLiteral("Afhalen ")) + when};
    if (const auto adres = textIfSet(online, "adres"))
        parts << *adres;
    if (const auto plaats = textIfSet(online, "postcodePlaats"))
        parts << *plaats;
    if (const auto telefoon = textIfSet(online, "telefoon"))
        parts << QStringLiteral("tel ") + *telefoon;
    if (const auto opmerking = textIfSet(online, "bezorgOpmerking"))
        parts << *opmerking;
    if (const auto opmerking = textIfSet(online, "opmerking"))
        parts << QStringLiteral("Opmerking: ") + *opmerking;
    return parts.join(QStringLiteral(" · "));
}

VenquilTicketMapper::VenquilTicketMapper(KitchenStationResolver resolver)
    : VenquilTicketMapper(std::move(resolver), SystemClock::instance(), UuidIdSource::instance()) {}

VenquilTicketMapper::VenquilTicketMapper(KitchenStationResolver resolver, const Clock& clock, IdSource& ids)
    : _resolver(std::move(resolver)), _clock(&clock), _ids(&ids) {}

bool VenquilTicketMapper::looksLikeEnvelope(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    return start < text.size() && text.at(start) == QLatin1Char('{') &&
           text.contains(QLatin1String("\"venquil_kds\""));
}

QString VenquilTicketMapper::kitchenOrderIdFor(const QString& documentId) {
    return kitchenNameBasedId(QStringLiteral("venquil://ticket/") + documentId);
}

std::optional<KitchenEvent> VenquilTicketMapper::toKitchenEvent(const Json& envelope,
                                                                int* droppedLines) const {
    if (!envelope.is_object())
        return std::nullopt;
    const Json* version = member(envelope, "venquil_kds");
    const Json* ticket = member(envelope, "ticket");
    if (!version || !version->is_number() || version->get<double>() != 1.0 || !ticket || !ticket->is_object())
        return std::nullopt;

    const std::optional<QString> orderId = optString(*ticket, "orderId");
    // An empty id would make every such ticket the same document (and the engine drop all but one).
    std::optional<QString> documentId = optString(envelope, "document_id");
    if (isBlank(documentId))
        documentId = isBlank(orderId) ? std::optional<QString>(_ids->newId()) : orderId;
    const std::optional<QString> trigger = optString(*ticket, "trigger");
    const std::optional<QString> targetId = optString(*ticket, "targetId");
    const QDateTime now = _clock->nowUtc().toLocalTime();
    const Json* lines = linesOf(*ticket);

    KitchenEvent event;
    event.eventId = _ids->newId();
    event.sourceOrderId = orderId.value_or(*documentId);
    event.sourceSystem = KitchenSourceSystem::venquil;
    event.sourceEventId = QStringLiteral("venquil-doc-") + *documentId;
    event.sourceSequence = 0;
    event.occurredAt = now;

    if (trigger == QStringLiteral("annulering")) {
        Json entries = Json::array();
        if (lines) {
            for (const Json& line : *lines) {
                if (optString(line, "parentOrderLineId"))
                    continue;
                const auto id = optString(line, "id");
                const double quantity = quantityOf(line);
                if (!id || !(quantity < 0))
                    continue;
                Json entry = Json::object();
                entry["bron_regel_id"] = *id;
                entry["aantal"] = -kitchenWholeQuantity(quantity);
                entry["naam"] = optionalText(optString(line, "name"));
                entries.push_back(std::move(entry));
            }
        }
        if (entries.empty())
            return std::nullopt;
        event.eventType = KitchenEventType::lineCancelled;
        Json payload = Json::object();
        payload["annulering"] = std::move(entries);
        event.payload = jsonText(payload);
        return event;
    }

    const QString kitchenOrderId = kitchenOrderIdFor(*documentId);
    QHash<QString, QStringList> options;
    if (lines) {
        for (const Json& line : *lines) {
            const auto parent = optString(line, "parentOrderLineId");
            if (!parent)
                continue;
            const QString name = optString(line, "name").value_or(QString()).trimmed();
            if (!name.isEmpty())
                options[*parent].append(name);
        }
    }
    const bool addition = trigger == QStringLiteral("bijboeking");

    std::vector<KitchenLine> kitchenLines;
    if (lines) {
        for (const Json& line : *lines) {
            if (optString(line, "parentOrderLineId"))
                continue;
            const int quantity = kitchenWholeQuantity(quantityOf(line));
            if (quantity == 0)
                continue;
            const bool retour = quantity < 0;
            const auto lineType = optString(line, "lineType");
            if (retour && lineType && *lineType != QStringLiteral("product"))
                continue;
            if (static_cast<int>(kitchenLines.size()) >= kKitchenTicketMaxLines) {
                if (droppedLines)
                    ++*droppedLines;
                continue;
            }
            const auto id = optString(line, "id");
            const auto name = optString(line, "name");
            const auto productId = optString(line, "productId");
            const auto category = optString(line, "printCategoryName");
            const auto reason = optString(line, "reasonText");
            std::optional<QString> station;
            if (_resolver)
                station = _resolver(productId, name, category);

            KitchenLine kitchenLine;
            kitchenLine.kitchenLineId = kitchenOrderId + QLatin1Char('-') + (id ? *id : _ids->newId());
            kitchenLine.kitchenOrderId = kitchenOrderId;
            kitchenLine.productName = name.value_or(QString());
            kitchenLine.quantity = std::abs(quantity);
            kitchenLine.stationId = station && !station->isEmpty() ? *station : QStringLiteral("default");
            kitchenLine.courseNumber = 0;
            kitchenLine.category = category;
            kitchenLine.notes = lineNote(addition, reason, retour);
            if (id)
                kitchenLine.modifiers = options.value(*id);
            kitchenLine.sourceLineRef = productId;
            kitchenLine.status = retour ? KitchenLineStatus::cancelled : KitchenLineStatus::pending;
            kitchenLine.cancelled = retour;
            kitchenLine.preparedQuantity = 0;
            kitchenLine.priority = 0;
            kitchenLine.createdAt = now;
            kitchenLine.updatedAt = now;
            kitchenLines.push_back(std::move(kitchenLine));
        }
    }
    if (kitchenLines.empty())
        return std::nullopt;

    const auto tableNumber = optString(*ticket, "tableNumber");
    const Json* online = onlineObject(*ticket);
    const auto onlineLabel = online ? optString(*online, "label") : std::nullopt;
    const auto orderNumber = orderNumberText(*ticket);
    QString sourceRef;
    if (!isBlank(tableNumber))
        sourceRef = tableNumber->trimmed();
    else if (!isBlank(onlineLabel))
        sourceRef = onlineLabel->trimmed();
    else if (!orderNumber)
        sourceRef = orderId.value_or(*documentId).left(8).toUpper();
    else
        sourceRef = QStringLiteral("#") + *orderNumber;

    QStringList noteParts;
    if (online) {
        const QString head = onlineKopKorteTekst(*online);
        if (!head.isEmpty())
            noteParts << head;
    }
    const auto pager = optString(*ticket, "pagerNumber");
    if (!isBlank(pager))
        noteParts << QStringLiteral("Buzzer ") + *pager;

    std::optional<QString> serviceMode = optString(*ticket, "serviceMode");
    if (!serviceMode && optString(*ticket, "orderType") == QStringLiteral("direct"))
        serviceMode = QStringLiteral("take_away");
    const auto operatorName = optString(*ticket, "operatorDisplayName");

    KitchenOrder order;
    order.kitchenOrderId = kitchenOrderId;
    order.sourceRef = sourceRef;
    order.sourceSystem = KitchenSourceSystem::venquil;
    order.status = KitchenOrderStatus::received;
    order.tableRef = tableNumber;
    if (!noteParts.isEmpty())
        order.note = noteParts.join(QStringLiteral(" · "));
    order.serviceMode = serviceMode;
    order.customerRef = optString(*ticket, "customerName");
    order.waiterRef = operatorName ? operatorName : optString(*ticket, "deviceLabel");
    order.lines = std::move(kitchenLines);
    order.createdAt = now;
    order.updatedAt = now;

    const bool allRetour = std::all_of(order.lines.begin(), order.lines.end(),
                                       [](const KitchenLine& line) { return line.cancelled; });
    Json payload = Json::object();
    payload["kitchen_order"] = KitchenOrderCodec::toMap(order);
    if (addition)
        payload["bijboeking"] = true;
    if (allRetour)
        payload["retour"] = true;
    Json meta = Json::object();
    meta["document_id"] = *documentId;
    meta["order_id"] = optionalText(orderId);
    meta["trigger"] = optionalText(trigger);
    meta["target_id"] = optionalText(targetId);
    payload["venquil_ticket"] = std::move(meta);

    event.eventType = KitchenEventType::orderReceived;
    event.payload = jsonText(payload);
    return event;
}

} // namespace venquil
