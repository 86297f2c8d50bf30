#include "core/masterdata/masterdata_change_event_codec.h"

#include "core/database/schema/masterdata_sync_tables.h"
#include "core/hub/hub_state_records.h"
#include "core/json/qt_json.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

#include <cmath>

namespace venquil {

namespace masterdata_change_event_codec_detail {

// Scalars as they stand (cut at 200 characters); lists and maps only by their brackets, so a peer's
// deeply nested value never has to be written out.
QString valueText(const Json& value) {
    if (value.is_object())
        return QStringLiteral("{\u2026}");
    if (value.is_array())
        return QStringLiteral("[\u2026]");
    QString text = QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    if (text.size() > 200)
        text = text.left(200) + QStringLiteral("\u2026");
    return text;
}

[[noreturn]] void wrongKind(const char* key, const Json* value, const QString& expected) {
    const QString kind = value ? masterdataJsonKindName(*value) : QStringLiteral("null");
    const QString text = value ? valueText(*value) : QStringLiteral("null");
    throw MasterdataEventFormatError(QStringLiteral("masterdata event field \"%1\" expected %2, got %3 (%4)")
                                         .arg(QString::fromLatin1(key), expected, kind, text));
}

const Json* present(const Json& map, const char* key) {
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString requiredText(const Json& map, const char* key) {
    const Json* value = present(map, key);
    if (!value || !value->is_string())
        wrongKind(key, value, QStringLiteral("String"));
    return value->get<QString>();
}

std::optional<QString> optionalText(const Json& map, const char* key) {
    const Json* value = present(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, value, QStringLiteral("String?"));
    return value->get<QString>();
}

std::optional<Json> optionalMap(const Json& map, const char* key) {
    const Json* value = present(map, key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        wrongKind(key, value, QStringLiteral("Map?"));
    return Json(*value);
}

qint64 truncatedNumber(const Json& map, const char* key) {
    const Json* value = present(map, key);
    if (!value || !value->is_number())
        wrongKind(key, value, QStringLiteral("num"));
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // Outside the 64-bit range (or not finite) a version cannot be stored.
        if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
            wrongKind(key, value, QStringLiteral("num"));
        return static_cast<qint64>(std::trunc(number));
    }
    if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        wrongKind(key, value, QStringLiteral("num"));
    return value->get<qint64>();
}

QDateTime requiredTime(const Json& map, const char* key) {
    const QString text = requiredText(map, key);
    try {
        return MasterdataSnapshotCodec::parseIso8601(text);
    } catch (const MasterdataSnapshotFormatError& error) {
        throw MasterdataEventFormatError(error.message());
    }
}

Json storedMap(const QString& text, const char* what) {
    Json decoded = Json::parse(text.toStdString(), nullptr, false);
    if (decoded.is_discarded() || !(decoded.is_object() || decoded.is_null()))
        throw MasterdataEventFormatError(
            QStringLiteral("masterdata changelog %1 is no JSON object").arg(QString::fromLatin1(what)));
    return decoded.is_null() ? Json::object() : decoded;
}

} // namespace masterdata_change_event_codec_detail

namespace mcec = masterdata_change_event_codec_detail;

bool MasterdataEventTypes::isMasterdata(const QString& eventType) {
    return eventType.startsWith(QLatin1String("masterdata."));
}

QString MasterdataEventTypes::updated(const QString& entityType) {
    return QStringLiteral("masterdata.") + entityType + QStringLiteral(".updated");
}

QString MasterdataEventTypes::resync(const QString& entityType) {
    return QStringLiteral("masterdata.") + entityType + QStringLiteral(".resync");
}

QString MasterdataChangeSourceWire::name(MasterdataChangeSource source) {
    return toString(source);
}

MasterdataChangeSource MasterdataChangeSourceWire::fromWire(const std::optional<QString>& text) {
    return parseMasterdataChangeSource(text.value_or(QString()));
}

namespace masterdata_change_event_codec_detail {

// toJson of a change that is copied from (an lvalue) or taken apart (an rvalue).
template <typename Event> Json eventJson(Event&& event) {
    Json json = Json::object();
    json["entityType"] = event.entityType;
    json["entityId"] = event.entityId;
    json["version"] = event.version;
    json["changedAt"] = jsonUtcTime(event.changedAt);
    if (event.changedBy)
        json["changedBy"] = *event.changedBy;
    json["source"] = MasterdataChangeSourceWire::name(event.source);
    json["sourceDeviceId"] = event.sourceDeviceId;
    if (event.snapshot.is_null())
        json["snapshot"] = Json::object();
    else
        json["snapshot"] = std::forward<Event>(event).snapshot;
    if (event.previous) {
        if (event.previous->is_null())
            json["previous"] = Json::object();
        else
            json["previous"] = *std::forward<Event>(event).previous;
    }
    if (event.tenantId)
        json["tenantId"] = *event.tenantId;
    if (event.locationId)
        json["locationId"] = *event.locationId;
    return json;
}

} // namespace masterdata_change_event_codec_detail

Json MasterdataChangeEventCodec::toJson(const MasterdataChangeEvent& event) {
    return mcec::eventJson(event);
}

MasterdataChangeEvent MasterdataChangeEventCodec::fromJson(const Json& map) {
    if (!map.is_object())
        throw MasterdataEventFormatError(QStringLiteral("masterdata event is no JSON object"));
    MasterdataChangeEvent event;
    event.entityType = mcec::requiredText(map, "entityType");
    event.entityId = mcec::requiredText(map, "entityId");
    event.version = mcec::truncatedNumber(map, "version");
    event.changedAt = mcec::requiredTime(map, "changedAt");
    event.changedBy = mcec::optionalText(map, "changedBy");
    event.source = MasterdataChangeSourceWire::fromWire(mcec::optionalText(map, "source"));
    event.sourceDeviceId = mcec::optionalText(map, "sourceDeviceId").value_or(QString());
    event.snapshot = mcec::optionalMap(map, "snapshot").value_or(Json::object());
    event.previous = mcec::optionalMap(map, "previous");
    event.tenantId = mcec::optionalText(map, "tenantId");
    event.locationId = mcec::optionalText(map, "locationId");
    return event;
}

std::optional<MasterdataChangeEvent>
MasterdataChangeEventCodec::tryFromEnvelope(const HubEventEnvelope& envelope) {
    const Json& payload = envelope.payload;
    if (!payload.is_object())
        return std::nullopt;
    const Json* type = mcec::present(payload, "entityType");
    const Json* id = mcec::present(payload, "entityId");
    const Json* version = mcec::present(payload, "version");
    if (!type || !type->is_string() || !id || !id->is_string() || !version || !version->is_number())
        return std::nullopt;
    return fromJson(payload);
}

HubEventEnvelope MasterdataChangeEventCodec::toEnvelope(MasterdataChangeEvent event, const QString& eventId,
                                                        const QString& eventType) {
    HubEventEnvelope envelope;
    envelope.eventId = eventId;
    envelope.protocolVersion = QString::fromLatin1(kProtocolVersion);
    envelope.sourceDeviceId = event.sourceDeviceId;
    envelope.actorUserId = event.changedBy;
    envelope.tenantId = event.tenantId;
    envelope.locationId = event.locationId;
    envelope.eventType = eventType;
    envelope.occurredAt = event.changedAt.toUTC();
    envelope.payload = mcec::eventJson(std::move(event));
    return envelope;
}

MasterdataChangeEvent MasterdataChangeEventCodec::withSnapshot(const MasterdataChangeEvent& event,
                                                               Json snapshot) {
    MasterdataChangeEvent copy = event;
    copy.snapshot = std::move(snapshot);
    return copy;
}

MasterdataChangeEvent
MasterdataChangeEventCodec::fromChangelogRow(const schema::MasterdataChangelogData& row) {
    MasterdataChangeEvent event;
    event.entityType = row.entityType;
    event.entityId = row.entityId;
    event.version = row.version;
    event.changedAt = row.changedAt.toUTC();
    event.changedBy = row.changedBy;
    event.source = MasterdataChangeSourceWire::fromWire(row.source);
    event.sourceDeviceId = row.sourceDeviceId;
    event.snapshot = mcec::storedMap(row.snapshotJson, "snapshot");
    if (row.previousJson)
        event.previous = mcec::storedMap(*row.previousJson, "previous");
    event.tenantId = row.tenantId;
    event.locationId = row.locationId;
    return event;
}

} // namespace venquil
