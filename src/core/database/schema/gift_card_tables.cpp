/*
 * Describes gift cards and their movements as tables, and adds the index that keeps card codes
 * unique. Both table objects are function-local statics, built on first use and then shared. The
 * index is not part of the table description, so ensureGiftCardIndexes has to run as a separate
 * step, after gift_cards exists.
 */
#include "core/database/schema/gift_card_tables.h"

namespace venquil::schema {

using db::col;

const db::Table<GiftCard>& giftCardsTable() {
    using R = GiftCard;
    // An omitted currencyCode, status, version or source becomes EUR, active, 1 or local. The two
    // value columns have no default, and the schema does not derive one from the other: a new card
    // worth 5000 needs both initialValueCents and remainingValueCents set to 5000.
    static const db::Table<R> table("giftCards", "gift_cards", "GiftCard",
                                    {
                                        col("id", &R::id),
                                        col("tenantId", &R::tenantId),
                                        col("locationId", &R::locationId),
                                        col("code", &R::code),
                                        col("initialValueCents", &R::initialValueCents),
                                        col("remainingValueCents", &R::remainingValueCents),
                                        col("currencyCode", &R::currencyCode, {.defaultSql = "'EUR'"}),
                                        col("status", &R::status, {.defaultSql = "'active'"}),
                                        col("expiresAt", &R::expiresAt),
                                        col("issuedBySaleId", &R::issuedBySaleId),
                                        col("issuedByProductId", &R::issuedByProductId),
                                        col("redemptionScope", &R::redemptionScope),
                                        col("linkedProductId", &R::linkedProductId),
                                        col("version", &R::version, {.defaultSql = "1"}),
                                        col("source", &R::source, {.defaultSql = "'local'"}),
                                        col("createdAt", &R::createdAt),
                                        col("updatedAt", &R::updatedAt),
                                    },
                                    {"id"});
    return table;
}

const db::Table<GiftCardTransaction>& giftCardTransactionsTable() {
    using R = GiftCardTransaction;
    // A movement needs its card row to exist first, because giftCardId refers to gift_cards.
    // balanceAfterCents is a stored copy that nothing here ties to the card's remainingValueCents,
    // so code that changes one has to write the other as well.
    static const db::Table<R> table("giftCardTransactions", "gift_card_transactions", "GiftCardTransaction",
                                    {
                                        col("id", &R::id),
                                        col("giftCardId", &R::giftCardId, {.references = "gift_cards (id)"}),
                                        col("tenantId", &R::tenantId),
                                        col("type", &R::type),
                                        col("amountCents", &R::amountCents),
                                        col("balanceAfterCents", &R::balanceAfterCents),
                                        col("saleId", &R::saleId),
                                        col("note", &R::note),
                                        col("createdAt", &R::createdAt),
                                    },
                                    {"id"});
    return table;
}

void ensureGiftCardIndexes(sql::Connection& connection) {
    // Uniqueness is per tenant: code 1001 can exist once under each tenant, but not twice under
    // one. IF NOT EXISTS makes repeated calls harmless, yet it looks only at the name, so changing
    // the columns here has no effect on a database that already has this index. The name must stay
    // equal to kGiftCardsCodeIndex.
    connection.execute(
        "CREATE UNIQUE INDEX IF NOT EXISTS idx_gift_cards_code ON gift_cards(tenant_id, code)");
}

} // namespace venquil::schema
