/*
 * Turns gift cards into the portal's JSON and back, and settles which side wins by version number
 * and by the `source` text. Outward, giftCardCloudJson builds the object, and markPushedGiftCards
 * afterwards marks the cards that are still as they were sent. Inward, storePulledGiftCards sifts
 * the list twice, by stamp and then by stored card, before giftCardFromCloudRow builds the card to
 * write. A stored card with source "local" is passed over by a pull.
 */
#include "core/portal_sync/pulled_gift_cards.h"

#include "core/database/app_database.h"
#include "core/portal_sync/cloud_row_values.h"
#include "core/repositories/money/gift_card_repository.h"

#include <exception>

namespace venquil {

namespace pulled_gift_cards_detail {

// The entry keeps these fields as plain text in which empty means none, while the wire uses null.
// giftCardFromCloudRow makes the opposite step with value_or(QString()).
Json textOrNull(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json(text);
}

} // namespace pulled_gift_cards_detail

Json giftCardCloudJson(const GiftCardEntry& card) {
    using pulled_gift_cards_detail::textOrNull;
    Json json = Json::object();
    json["id"] = card.id;
    json["tenantId"] = card.tenantId;
    json["locationId"] = jsonOrNull(card.locationId);
    json["code"] = card.code;
    json["initialValueCents"] = card.initialValueCents;
    json["remainingValueCents"] = card.remainingValueCents;
    json["currencyCode"] = card.currencyCode;
    json["status"] = card.status;
    json["expiresAt"] = jsonOrNull(card.expiresAt);
    json["issuedBySaleId"] = textOrNull(card.issuedBySaleId);
    json["issuedByProductId"] = jsonOrNull(card.issuedByProductId);
    json["redemptionScope"] = textOrNull(card.redemptionScope);
    json["linkedProductId"] = jsonOrNull(card.linkedProductId);
    json["version"] = card.version;
    json["createdAt"] = jsonUtcTime(card.createdAt);
    json["updatedAt"] = jsonUtcTime(card.updatedAt);
    return json;
}

std::optional<GiftCardEntry> giftCardFromCloudRow(const Json& row, const QString& tenantId, qint64 version,
                                                  const QDateTime& now) {
    using namespace cloud_row;
    if (!row.is_object())
        return std::nullopt;
    const Json* id = present(row, "id");
    const Json* code = present(row, "code");
    if (id == nullptr || !id->is_string() || code == nullptr || !code->is_string())
        return std::nullopt;
    GiftCardEntry card;
    card.id = id->get<QString>();
    card.tenantId = tenantId;
    card.locationId = textOrNone(row, "locationId");
    card.code = code->get<QString>();
    card.initialValueCents = wholeNumberOrNone(row, "initialValueCents").value_or(0);
    card.remainingValueCents = wholeNumberOrNone(row, "remainingValueCents").value_or(0);
    card.currencyCode = textOrNone(row, "currencyCode").value_or(QStringLiteral("EUR"));
    card.status = textOrNone(row, "status").value_or(QStringLiteral("active"));
    card.expiresAt = utcTimeOrNone(row, "expiresAt");
    card.issuedBySaleId = textOrNone(row, "issuedBySaleId").value_or(QString());
    card.issuedByProductId = textOrNone(row, "issuedByProductId");
    card.redemptionScope = textOrNone(row, "redemptionScope").value_or(QString());
    card.linkedProductId = textOrNone(row, "linkedProductId");
    // The version is the caller's and is not read from the row here, so the number stored is the
    // same one storePulledGiftCards compared, including its 1 for a row without a version.
    card.version = version;
    // With this source the card is not held back by the "local" tests in storePulledGiftCards, so
    // a later pull with a higher version can replace it.
    card.source = QStringLiteral("cloud");
    const QDateTime nowUtc = now.toUTC();
    card.createdAt = utcTimeOrNone(row, "createdAt").value_or(nowUtc);
    card.updatedAt = utcTimeOrNone(row, "updatedAt").value_or(nowUtc);
    return card;
}

int markPushedGiftCards(AppDatabase& database, const std::vector<GiftCardEntry>& sent) {
    GiftCardRepository cards(database);
    int marked = 0;
    database.connection().transaction([&] {
        for (const GiftCardEntry& card : sent) {
            // The version that was sent goes along: a card sent at version 3 and since raised to 4
            // is left alone and not counted, so its newer state is not taken for pushed.
            if (cards.markSyncedIfUnchanged(card.id, card.version))
                ++marked;
        }
    });
    return marked;
}

PulledGiftCardsOutcome storePulledGiftCards(AppDatabase& database, const Json& giftCards,
                                            const QString& tenantId, const QDateTime& now) {
    PulledGiftCardsOutcome outcome;
    // Anything but an array gives an outcome of zeros, and no transaction is opened.
    if (!giftCards.is_array())
        return outcome;
    GiftCardRepository cards(database);
    database.connection().transaction([&] {
        // Most of the list is unchanged: those rows are passed over on one read of the whole table, and
        // only the others look their card up. The stamps read first stay right to skip by: a pulled row
        // only ever raises a stored version, and never touches a "local" card.
        const QHash<QByteArray, GiftCardRepository::PullStamp> stamps = cards.pullStamps();
        for (const Json& row : giftCards) {
            if (!row.is_object())
                continue;
            const Json* idValue = cloud_row::present(row, "id");
            if (idValue == nullptr || !idValue->is_string())
                continue;
            const std::string& idText = idValue->get_ref<const std::string&>();
            const QString id = QString::fromStdString(idText);
            // The try stands inside the loop, so a row that throws becomes a line in `skipped` and
            // the transaction goes on with the next row instead of rolling back the others.
            try {
                // A row without a version counts as 1: it can add a new card but cannot replace
                // one stored at version 1 or higher.
                const qint64 version = cloud_row::wholeNumberOrNone(row, "version").value_or(1);
                const QByteArray idBytes = cloud_row::boundUtf8(idText);
                const auto stamp = stamps.constFind(idBytes);
                // A change made here waits for its own push; the portal's copy must not undo it.
                if (stamp != stamps.cend() && (stamp->local || stamp->version >= version))
                    continue;
                // The stamps date from before the loop, so the card is read again. When a list
                // names a new id twice, the second row finds the card the first one wrote and is
                // compared with it, instead of being inserted again.
                const std::optional<GiftCardEntry> stored = cards.findById(id);
                if (stored && (stored->source == QLatin1String("local") || stored->version >= version))
                    continue;
                const std::optional<GiftCardEntry> card = giftCardFromCloudRow(row, tenantId, version, now);
                // The object and "id" checks were passed above, so the only cause left for an
                // empty result is "code", hence the fixed reason.
                if (!card) {
                    outcome.skipped << QStringLiteral("id=%1: geen code").arg(id);
                    continue;
                }
                if (stored) {
                    cards.update(*card);
                    // Counted after the write, so a write that throws shows up in `skipped` only.
                    ++outcome.updated;
                } else {
                    cards.create(*card);
                    ++outcome.inserted;
                }
            } catch (const std::exception& error) {
                outcome.skipped << QStringLiteral("id=%1: %2").arg(id, QString::fromUtf8(error.what()));
            }
        }
    });
    return outcome;
}

} // namespace venquil
