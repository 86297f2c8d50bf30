#pragma once

#include "core/domain/catalogue/kanaal_prijs.h"
#include "core/domain/catalogue/product_prompt_entries.h"
#include "core/json/qt_json.h"
#include "core/runtime/clock.h"

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The links of products to prompt groups, in `product_prompt_links`. Synchronous; call inside a database
// job.
class ProductPromptLinkRepository {
public:
    static constexpr int kProductListLimit = 100;
    static constexpr int kGroupListLimit = 200;

    explicit ProductPromptLinkRepository(AppDatabase& database, const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    // The stored text of a link's channel set (kanalenNaarTekst): the names it holds in the order pos, kiosk,
    // webshop and handheld, joined by ","; none for no set or an empty one (every channel). Reading is
    // kanalenUitTekst, which gives the same set back.
    static std::optional<QString> channelsText(const std::optional<SalesChannelSet>& channels);

    // Plain insert with updated_at = now and no deletion.
    void create(const ProductPromptLinkEntry& link);
    // Soft-deleted links are found too.
    std::optional<ProductPromptLinkEntry> findById(const QString& id);
    // The live link of the pair; when several are stored, the first by sort order and creation time.
    std::optional<ProductPromptLinkEntry> findByProductAndGroup(const QString& productId,
                                                                const QString& promptGroupId);
    // Live links by sort order then creation time: at most 100 of a product, 200 of a group.
    std::vector<ProductPromptLinkEntry> listByProduct(const QString& productId);
    std::vector<ProductPromptLinkEntry> listByPromptGroup(const QString& promptGroupId);
    // Sets the channels (none or empty: every channel) with the next change time; deleted links too.
    void updateChannels(const QString& id, const std::optional<SalesChannelSet>& channels);
    // Soft delete stamped with the next change time; a deleted or unknown link stays as it is.
    void deleteById(const QString& id);
    // Inserts or overwrites one "prompt_link" snapshot. "channels" and "deletedAt" are written only when
    // their keys are present; "updatedAt" always (missing clears it).
    void upsertFromSnapshot(const Json& snapshot);

private:
    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
