/*
 * Keeps the links between products and prompt groups, with the channel set stored as text. Removal
 * only marks a link: the lookups by product or group pass over marked links, while findById and
 * updateChannels still reach them. Local changes read the stored row and write it back in one
 * transaction, so that updated_at moves forward with each of them. Snapshots bring their own times
 * and bypass that rule.
 */
#include "core/repositories/catalogue/product_prompt_link_repository.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/masterdata/masterdata_snapshot_codec.h"
#include "core/repositories/catalogue/product_prompt_option_repository.h"

namespace venquil {

namespace {

using schema::ProductPromptLink;

// Filled by position, so the order must match the fields of ProductPromptLinkEntry; two swapped
// text ids would still compile. updated_at and deleted_at are not passed on, so a caller of
// findById can't tell from the entry whether the link is deleted.
ProductPromptLinkEntry productPromptLinkToEntry(const ProductPromptLink& row) {
    return {row.id,
            row.tenantId,
            row.productId,
            row.promptGroupId,
            row.sortOrder,
            row.createdAt,
            kanalenUitTekst(row.channels)};
}

std::vector<ProductPromptLinkEntry> productPromptLinkToEntries(const std::vector<ProductPromptLink>& rows) {
    std::vector<ProductPromptLinkEntry> entries;
    entries.reserve(rows.size());
    for (const auto& row : rows)
        entries.push_back(productPromptLinkToEntry(row));
    return entries;
}

} // namespace

std::optional<QString>
ProductPromptLinkRepository::channelsText(const std::optional<SalesChannelSet>& channels) {
    // Public so that other code can get the exact text that create, updateChannels and
    // upsertFromSnapshot store.
    return kanalenNaarTekst(channels);
}

void ProductPromptLinkRepository::create(const ProductPromptLinkEntry& link) {
    // Also filled by position. The last two values are updated_at, taken from the clock and not
    // from the entry, and deleted_at, which is empty for a new link.
    const ProductPromptLink row{link.id,
                                link.tenantId,
                                link.productId,
                                link.promptGroupId,
                                link.sortOrder,
                                link.createdAt,
                                channelsText(link.channels),
                                _clock.nowUtc(),
                                std::nullopt};
    schema::productPromptLinksTable().insert(_database.connection(), row);
}

std::optional<ProductPromptLinkEntry> ProductPromptLinkRepository::findById(const QString& id) {
    const auto row =
        schema::productPromptLinksTable().selectOne(_database.connection(), "WHERE \"id\" = ?", id);
    if (!row)
        return std::nullopt;
    return productPromptLinkToEntry(*row);
}

std::optional<ProductPromptLinkEntry>
ProductPromptLinkRepository::findByProductAndGroup(const QString& productId, const QString& promptGroupId) {
    // The order decides which link wins when a pair is stored twice: with sort orders 20 and 10 it
    // is the one with 10, and on a tie the older one. Without it the choice would be up to the
    // database.
    const auto row = schema::productPromptLinksTable().selectOne(
        _database.connection(),
        "WHERE \"product_id\" = ? AND \"prompt_group_id\" = ? AND \"deleted_at\" IS NULL "
        "ORDER BY \"sort_order\" ASC, \"created_at\" ASC",
        productId, promptGroupId);
    if (!row)
        return std::nullopt;
    return productPromptLinkToEntry(*row);
}

// Rows map without a step that can reject one, so the limit is also the exact cap on the entries
// returned.
std::vector<ProductPromptLinkEntry> ProductPromptLinkRepository::listByProduct(const QString& productId) {
    return productPromptLinkToEntries(
        schema::productPromptLinksTable().select(_database.connection(),
                                                 "WHERE \"product_id\" = ? AND \"deleted_at\" IS NULL ORDER "
                                                 "BY \"sort_order\" ASC, \"created_at\" ASC LIMIT ?",
                                                 productId, static_cast<qint64>(kProductListLimit)));
}

std::vector<ProductPromptLinkEntry>
ProductPromptLinkRepository::listByPromptGroup(const QString& promptGroupId) {
    return productPromptLinkToEntries(
        schema::productPromptLinksTable().select(_database.connection(),
                                                 "WHERE \"prompt_group_id\" = ? AND \"deleted_at\" IS NULL "
                                                 "ORDER BY \"sort_order\" ASC, \"created_at\" ASC "
                                                 "LIMIT ?",
                                                 promptGroupId, static_cast<qint64>(kGroupListLimit)));
}

void ProductPromptLinkRepository::updateChannels(const QString& id,
                                                 const std::optional<SalesChannelSet>& channels) {
    auto& connection = _database.connection();
    // The new updated_at depends on the stored one, so the read and the write share a transaction.
    // Otherwise another change could slip in between and both could end up with the same time.
    connection.transaction([&] {
        const auto stored = schema::productPromptLinksTable().selectOne(connection, "WHERE \"id\" = ?", id);
        // Leaves only the lambda; the transaction ends without a write and the caller is not told
        // that the id is unknown.
        if (!stored)
            return;
        schema::ProductPromptLinksCompanion values;
        // No set and an empty set both clear the column. If the link was last changed in the
        // current second, updated_at becomes one second later than the stored value.
        values.set(&ProductPromptLink::channels, channelsText(channels))
            .set(&ProductPromptLink::updatedAt, nextPromptChangeTime(stored->updatedAt, _clock.nowUtc()));
        schema::productPromptLinksTable().update(connection, values, "\"id\" = ?", id);
    });
}

void ProductPromptLinkRepository::deleteById(const QString& id) {
    auto& connection = _database.connection();
    connection.transaction([&] {
        const auto stored = schema::productPromptLinksTable().selectOne(connection, "WHERE \"id\" = ?", id);
        // A second delete must not move the time of the first, so a link that is already marked is
        // left alone.
        if (!stored || stored->deletedAt)
            return;
        // Computed once so that both columns hold the same moment. With a stored updated_at of
        // second 1000 and a clock at 998, both become 1001.
        const QDateTime at = nextPromptChangeTime(stored->updatedAt, _clock.nowUtc());
        schema::ProductPromptLinksCompanion values;
        values.set(&ProductPromptLink::deletedAt, at).set(&ProductPromptLink::updatedAt, at);
        schema::productPromptLinksTable().update(connection, values, "\"id\" = ?", id);
    });
}

void ProductPromptLinkRepository::upsertFromSnapshot(const Json& snapshot) {
    using C = MasterdataSnapshotCodec;
    using R = ProductPromptLink;
    schema::ProductPromptLinksCompanion values;
    values.set(&R::id, C::stringField(snapshot, "id"))
        .set(&R::tenantId, C::stringField(snapshot, "tenantId"))
        .set(&R::productId, C::stringField(snapshot, "productId"))
        .set(&R::promptGroupId, C::stringField(snapshot, "promptGroupId"))
        .set(&R::sortOrder, C::intField(snapshot, "sortOrder"))
        .set(&R::createdAt, C::dateTimeField(snapshot, "createdAt"));
    const bool isMap = snapshot.is_object();
    // A missing key leaves the stored channels untouched, so a sender that doesn't know the field
    // can't widen a link to every channel.
    if (isMap && snapshot.contains("channels"))
        values.set(&R::channels, channelsText(kanalenUitLijst(snapshot.at("channels"))));
    // The same distinction matters for deletion: without the key a deleted link stays deleted,
    // while a key with null makes it live again.
    if (isMap && snapshot.contains("deletedAt"))
        values.set(&R::deletedAt, C::dateTimeFieldOrNull(snapshot, "deletedAt"));
    // Stored as received, without nextPromptChangeTime. When it is missing the column is cleared,
    // and the next local change then simply takes the clock's time.
    values.set(&R::updatedAt, C::dateTimeFieldOrNull(snapshot, "updatedAt"));
    schema::productPromptLinksTable().upsert(_database.connection(), values);
}

} // namespace venquil
