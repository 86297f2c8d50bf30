/*
 * Derives the identity, version and change time of a snapshot from its entity type and JSON
 * fields, and holds the helpers for moments and ids. One rule table drives it: it names the id key
 * and the version rule per type, and its order is also the order of the public type list. Types
 * without a version of their own get one from a moment, in whole seconds since the epoch.
 */
#include "core/masterdata/snapshots/masterdata_snapshot_keys.h"

#include "core/json/qt_json.h"
#include "core/masterdata/masterdata_snapshot_codec.h"

#include <array>

namespace venquil {

namespace masterdata_snapshot_keys_detail {

// Where version and change time come from: the record's own version with updatedAt; updatedAt
// alone; the caller's change time or else createdAt; updatedAt or else createdAt. In the last
// three the version is computed from the time.
enum class VersionRule { recordVersion, updatedAt, createdAtOrChange, promptMoment };

struct TypeRule {
    const char* entityType;
    const char* idKey;
    VersionRule version;
};

// A type added here also shows up in masterdataSnapshotEntityTypes, and the parity diagnostics
// then look for its table, so their table list needs the same type.
constexpr TypeRule kRules[] = {
    {"product", "id", VersionRule::recordVersion},
    {"product_price", "id", VersionRule::recordVersion},
    {"product_barcode", "id", VersionRule::updatedAt},
    {"revenue_group", "id", VersionRule::recordVersion},
    {"tax_rate", "id", VersionRule::recordVersion},
    {"payment_method", "id", VersionRule::recordVersion},
    {"screen_category", "id", VersionRule::updatedAt},
    {"screen_layout", "id", VersionRule::updatedAt},
    {"product_screen_category_link", "productId", VersionRule::createdAtOrChange},
    {"modifier_link", "id", VersionRule::createdAtOrChange},
    {"prompt_group", "id", VersionRule::recordVersion},
    {"prompt_option", "id", VersionRule::promptMoment},
    {"prompt_link", "id", VersionRule::promptMoment},
    {"user", "id", VersionRule::updatedAt},
    {"role", "id", VersionRule::updatedAt},
    {"receipt_config", "locationId", VersionRule::updatedAt},
    {"floor_table", "id", VersionRule::recordVersion},
    // A section carries no version column; its change time gives one, so that an edit propagates.
    {"floor_section", "id", VersionRule::updatedAt},
    {"print_category", "id", VersionRule::updatedAt},
    {"network_printer", "targetId", VersionRule::updatedAt},
    {"customer", "id", VersionRule::recordVersion},
};

const TypeRule* ruleFor(const QString& entityType) {
    for (const auto& rule : kRules) {
        if (entityType == QLatin1String(rule.entityType))
            return &rule;
    }
    return nullptr;
}

} // namespace masterdata_snapshot_keys_detail

const QStringList& masterdataSnapshotEntityTypes() {
    // Built on the first call and then shared; C++ makes this initialization thread-safe, so
    // callers on different threads can hold the reference.
    static const QStringList types = [] {
        QStringList list;
        for (const auto& rule : masterdata_snapshot_keys_detail::kRules)
            list.push_back(QString::fromLatin1(rule.entityType));
        return list;
    }();
    return types;
}

QString snapshotMoment(const QDateTime& moment) {
    // A batch writes the same few instants into every snapshot (its moment, the stored creation
    // times): the last instants formatted on this thread are kept, the text depends on the instant alone.
    struct Formatted {
        bool valid = false;
        qint64 msecs = 0;
        QString text;
    };
    // Being thread-local, the two slots and the index need no lock.
    thread_local std::array<Formatted, 2> recent;
    thread_local std::size_t next = 0;
    const bool valid = moment.isValid();
    // An invalid moment gets 0 here, the same as the epoch itself; the valid flag in the
    // comparison keeps the two apart.
    const qint64 msecs = valid ? moment.toMSecsSinceEpoch() : 0;
    // The null text marks a slot that was never filled. Without that test, an invalid moment would
    // match an empty slot and return its null text.
    for (const Formatted& formatted : recent)
        if (!formatted.text.isNull() && formatted.valid == valid && formatted.msecs == msecs)
            return formatted.text;
    Formatted& slot = recent[next];
    // The slots are replaced in turn and a hit doesn't change the turn: after A, B and C, the
    // slots hold C and B.
    next = (next + 1) % recent.size();
    slot = Formatted{valid, msecs, jsonUtcTime(moment)};
    return slot.text;
}

Json snapshotMomentOrNull(const std::optional<QDateTime>& moment) {
    return moment ? Json(snapshotMoment(*moment)) : Json(nullptr);
}

qint64 syntheticVersion(const QDateTime& moment) {
    const qint64 millis = moment.toMSecsSinceEpoch();
    // A moment at or before the epoch still gets a positive version.
    if (millis <= 0)
        return 1;
    // The division drops the milliseconds: 1700000000999 gives 1700000000, so two changes within
    // one second share a version.
    return millis / 1000;
}

QDateTime promptSnapshotMoment(const QDateTime& createdAt, const std::optional<QDateTime>& updatedAt) {
    return (updatedAt ? *updatedAt : createdAt).toUTC();
}

qint64 promptSnapshotVersie(const QDateTime& createdAt, const std::optional<QDateTime>& updatedAt) {
    return syntheticVersion(promptSnapshotMoment(createdAt, updatedAt));
}

// An unknown type gives no key, but a known type with a missing or wrong field throws from the
// codec, so callers have both outcomes to handle.
std::optional<MasterdataSnapshotKey> masterdataSnapshotKey(const QString& entityType, const Json& snapshot,
                                                           const std::optional<QDateTime>& changedAt) {
    using masterdata_snapshot_keys_detail::VersionRule;
    using C = MasterdataSnapshotCodec;
    const auto* rule = masterdata_snapshot_keys_detail::ruleFor(entityType);
    if (!rule)
        return std::nullopt;
    MasterdataSnapshotKey key;
    key.entityId = C::stringField(snapshot, rule->idKey);
    switch (rule->version) {
    case VersionRule::recordVersion:
        key.version = C::intField(snapshot, "version");
        key.changedAt = C::dateTimeField(snapshot, "updatedAt");
        break;
    case VersionRule::updatedAt:
        key.changedAt = C::dateTimeField(snapshot, "updatedAt");
        key.version = syntheticVersion(key.changedAt);
        break;
    case VersionRule::createdAtOrChange:
        // The caller's time wins, and createdAt is then not read at all, so it may be absent from
        // the snapshot.
        key.changedAt = changedAt ? changedAt->toUTC() : C::dateTimeField(snapshot, "createdAt");
        key.version = syntheticVersion(key.changedAt);
        break;
    case VersionRule::promptMoment:
        // createdAt is read even when updatedAt is there and wins, so a prompt snapshot without
        // createdAt throws.
        key.changedAt = promptSnapshotMoment(C::dateTimeField(snapshot, "createdAt"),
                                             C::dateTimeFieldOrNull(snapshot, "updatedAt"));
        key.version = syntheticVersion(key.changedAt);
        break;
    }
    return key;
}

bool isSafeMasterdataId(const QString& id) {
    // The test for an empty id must come first, because front() and back() below need at least one
    // character. The length counts UTF-16 units: 128 pass, 129 don't.
    if (id.isEmpty() || id.size() > 128 || id == QLatin1String(".") || id == QLatin1String(".."))
        return false;
    // Spaces inside an id are allowed: "a b" passes, while " a", "a " and "a." are refused.
    if (id.front().isSpace() || id.back().isSpace() || id.back() == u'.')
        return false;
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        // Refuses control characters, both slashes and the other characters that Windows doesn't
        // allow in file names.
        if (u < 0x20 || u == 0x7f || QStringView(u"/\\:*?\"<>|").contains(c))
            return false;
    }
    return true;
}

} // namespace venquil
