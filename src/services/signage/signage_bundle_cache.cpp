/*
 * Keeps one built bundle per screen number in memory and hands it out again while its key still
 * matches and it is young enough. The key carries a change counter that a database subscription
 * raises on catalogue writes, so a write invalidates entries without touching the hash from
 * another thread. A caller takes a key, tries find, and on a miss builds the bundle and passes it
 * to keep with that same key.
 */
#include "services/signage/signage_bundle_cache.h"

#include "core/database/database.h"
#include "core/database/schema/catalogue_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"

#include <QStringList>

namespace venquil {

const QStringList& SignageBundleCache::catalogueTables() {
    // Built once, on first use; the change callback goes through this list for every notice.
    static const QStringList tables = [] {
        QStringList names;
        for (const std::string& name :
             {schema::productsTable().sqlName(), schema::productPricesTable().sqlName(),
              schema::productAllergensTable().sqlName(), schema::productAvailabilityTable().sqlName(),
              schema::productScreenCategoryLinksTable().sqlName(), schema::screenCategoriesTable().sqlName(),
              schema::revenueGroupsTable().sqlName()})
            names.append(QString::fromStdString(name));
        return names;
    }();
    return tables;
}

SignageBundleCache::SignageBundleCache(Database& database, std::function<QDateTime()> now)
    : _database(database), _now(std::move(now)), _catalogueChange(std::make_shared<std::atomic<quint64>>(0)) {
    // The callback holds a weak pointer to the counter and not this, so a notice that runs late
    // finds no counter instead of a destroyed cache.
    const std::weak_ptr<std::atomic<quint64>> counter = _catalogueChange;
    _token = _database.subscribeChanges([counter](const std::set<QString>& tables) {
        for (const QString& table : catalogueTables())
            if (tables.contains(table)) {
                if (const auto shared = counter.lock())
                    shared->fetch_add(1);
                // One step per notice is enough, however many catalogue tables it names: keys are
                // compared for equality only.
                return;
            }
    });
}

SignageBundleCache::~SignageBundleCache() {
    _database.unsubscribeChanges(_token);
}

SignageBundleCache::Key SignageBundleCache::keyFor(qint64 screenNumber,
                                                   const QDateTime& designFileTime) const {
    return Key{screenNumber, designFileTime, _catalogueChange->load()};
}

std::optional<Json> SignageBundleCache::find(const Key& key) const {
    const auto entry = _entries.constFind(key.screenNumber);
    if (entry == _entries.constEnd() || !(entry->key == key))
        return std::nullopt;
    // A negative age means the clock was set back since the build; the entry then counts as stale.
    // An age of 60000 ms is still accepted, 60001 is not.
    const qint64 age = entry->builtAt.msecsTo(_now());
    if (age < 0 || age > kMaxAgeMs)
        return std::nullopt;
    return entry->bundle;
}

void SignageBundleCache::keep(const Key& key, Json bundle) {
    // Replacing a screen's own entry never pushes out another. With 32 screens kept, a 33rd number
    // removes the entry with the earliest builtAt.
    if (!_entries.contains(key.screenNumber) && _entries.size() >= kMaxScreens) {
        auto oldest = _entries.begin();
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->builtAt < oldest->builtAt)
                oldest = it;
        _entries.erase(oldest);
    }
    _entries.insert(key.screenNumber, Entry{key, _now(), std::move(bundle)});
}

} // namespace venquil
