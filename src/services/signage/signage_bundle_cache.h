#pragma once

// The last signage bundle of each screen number, reused while the design file and the catalogue are
// unchanged, so shop screens that poll often cost the register no database work. A write to any catalogue
// table the bundle reads (products, prices, allergens, sold-out marks, product groups) makes every kept
// bundle stale; so does age, since prices and sold-out marks can depend on the time. `find` and `keep` on the
// event loop only; the change notices arrive on the database worker and only bump a counter. The database
// outlives the cache.

#include "core/json/qt_json.h"

#include <QDateTime>
#include <QHash>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class Database;

class SignageBundleCache {
public:
    // What a kept bundle was built from.
    struct Key {
        qint64 screenNumber = 1;
        QDateTime designFileTime; // invalid: the automatic design
        quint64 catalogueChange = 0;
        bool operator==(const Key&) const = default;
    };

    // A kept bundle is reused for this long at most.
    static constexpr qint64 kMaxAgeMs = 60 * 1000;
    // Screen numbers come from open requests: beyond this many the oldest bundles are dropped.
    static constexpr qsizetype kMaxScreens = 32;

    explicit SignageBundleCache(Database& database,
                                std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc);
    ~SignageBundleCache();
    SignageBundleCache(const SignageBundleCache&) = delete;
    SignageBundleCache& operator=(const SignageBundleCache&) = delete;

    // The key of a request now. Call it inside a database job, before the design and the catalogue are
    // read for a build: the change notices of every earlier job have arrived by then.
    Key keyFor(qint64 screenNumber, const QDateTime& designFileTime) const;
    // The bundle kept under exactly this key and young enough; none otherwise.
    std::optional<Json> find(const Key& key) const;
    // Keeps the bundle as the screen's last one.
    void keep(const Key& key, Json bundle);

    // The names of the tables whose writes make kept bundles stale.
    static const QStringList& catalogueTables();

private:
    struct Entry {
        Key key;
        QDateTime builtAt;
        Json bundle;
    };

    Database& _database;
    std::function<QDateTime()> _now;
    std::shared_ptr<std::atomic<quint64>> _catalogueChange;
    int _token = 0;
    QHash<qint64, Entry> _entries;
};

} // namespace venquil
