#pragma once

// The gift cards known to the register and their movements (issue and redemptions). The store decides
// nothing about money or validity: balances, status, version, marker and times are written as passed. It
// settles how a code is looked up, which cards wait for the portal and which columns an update writes.

#include "core/domain/sales/gift_card_entry.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class AppDatabase;

// A new card whose code, compared upper-cased and without anything but A–Z and 0–9, is already used by
// another card of the tenant.
class GiftCardCodeInUseError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A code that matches no stored code exactly and more than one card of the tenant after normalisation.
class GiftCardCodeAmbiguousError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// Synchronous; call inside a database job. A redemption (find, update, movement) belongs in the caller's
// transaction.
class GiftCardRepository {
public:
    explicit GiftCardRepository(AppDatabase& database) : _database(database) {}

    // Inserts every column; an empty source is written as "local". A taken id or exact code throws the
    // database's constraint error, a code taken in normalised form GiftCardCodeInUseError.
    void create(const GiftCardEntry& card);
    std::optional<GiftCardEntry> findById(const QString& id);
    // The card whose stored code equals `code`; else the one card whose normalised code matches.
    std::optional<GiftCardEntry> findByCode(const QString& code, const QString& tenantId);
    // Writes only remaining value, status, version, source (empty: "local") and update time.
    void update(const GiftCardEntry& card);
    void createTransaction(const GiftCardTransactionEntry& movement);
    // The tenant's cards marked "local"; a row that cannot be read is skipped and logged.
    std::vector<GiftCardEntry> listPendingSync(const QString& tenantId);
    void markSynced(const QString& id);
    // Marks the card "synced" only while it is still "local" with `version` (the state that was sent), so
    // a change made while its push was under way stays "local". True when it was marked.
    bool markSyncedIfUnchanged(const QString& id, qint64 version);

    // What a pull compares, for every card findById would give: its version and whether its source is
    // "local", by the id's UTF-8 bytes as stored. One read of the whole table.
    struct PullStamp {
        qint64 version = 0;
        bool local = false;
    };
    QHash<QByteArray, PullStamp> pullStamps();

    // Upper-cased with the full case mapping, everything outside A–Z and 0–9 removed.
    static QString normalizeCode(const QString& code);

private:
    void ensureIndexes();

    AppDatabase& _database;
};

} // namespace venquil
