#pragma once

// The kitchen's access to the register database on a kitchen display device: kitchen orders with their
// lines and the event log, the device's settings row, and the stations and routing rules. Stateless;
// every method is synchronous and runs inside a database job.

#include "core/database/schema/kitchen_tables.h"
#include "core/domain/kitchen/kds_routing_config.h"
#include "core/domain/kitchen/kitchen_event.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/runtime/clock.h"

#include <QSet>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;

// The values given to saveSettings; an absent value leaves its column unchanged.
struct KdsSettingsUpdate {
    std::optional<qint64> listenPort;
    std::optional<qint64> warnSeconds;
    std::optional<qint64> lateSeconds;
    std::optional<bool> soundEnabled;
    std::optional<qint64> soundVolume;
    std::optional<QString> bumpMode;
    std::optional<qint64> cardScalePct;
    std::optional<qint64> columnsOverride;
    std::optional<bool> sourceVenquilEnabled;
    std::optional<bool> sourcePrinterEnabled;
    std::optional<QString> lineGrouping;
    std::optional<QString> uiLanguage;
    std::optional<QString> idleBackgroundPath;
    bool clearIdleBackground = false; // wins over idleBackgroundPath
    std::optional<QString> screenRole;
    std::optional<QString> screenHost;
    std::optional<qint64> screenHostPort;
    std::optional<QString> kdsScreenKey;
    std::optional<QString> screenName;
    std::optional<QString> icrHost;
    std::optional<qint64> icrSocketPort;
    std::optional<QString> icrSocketCode;
};

class KitchenRepository {
public:
    static constexpr qint64 kRecentSeconds = 72 * 3600;
    static constexpr qint64 kEventLogSeconds = 30 * 24 * 3600;
    static constexpr int kLineChunk = 500;
    static constexpr int kScreenNameLength = 40;
    static constexpr qint64 kMinVolume = 10;
    static constexpr qint64 kMaxVolume = 100;
    static constexpr qint64 kMaxColumns = 6;
    static constexpr qint64 kMinCardScale = 70;
    static constexpr qint64 kMaxCardScale = 200;

    explicit KitchenRepository(AppDatabase& database, const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    // ---- orders, lines and events ----
    // Upserts the order and all its lines, and deletes the stored lines of the order it no longer holds,
    // in one transaction.
    void persistOrder(const KitchenOrder& order);
    // Inserts the event unless its id or its source event id is already stored.
    void persistEvent(const KitchenEvent& event);
    // The orders to restore into the engine (created in the last 72 hours, not cancelled, kept by the
    // retention rule), with their lines and derived courses.
    std::vector<KitchenOrder> loadRecentOrders();
    // Source event ids of the events of the last 72 hours.
    QSet<QString> loadProcessedEventIds();
    // Deletes orders (with their lines) created over 72 hours ago and events over 30 days old.
    void cleanup();
    // The source system of the most recently created stored order.
    std::optional<QString> laatsteBronSysteem();
    QStringList distinctLineCategories();
    std::vector<int> distinctCourseNumbers();
    QStringList distinctProductNames();

    // ---- local settings ----
    // The settings row, created with its defaults when missing; out-of-range values read as their default.
    schema::KdsLocalSetting loadSettings();
    void saveSettings(const KdsSettingsUpdate& update);
    void saveStationFilter(const std::optional<QString>& stationId);
    void saveIcrGegevens(const std::optional<QDateTime>& fetchedAt, const std::optional<QString>& groupsJson,
                         const std::optional<QString>& kpCategoriesJson);

    // ---- stations and routing rules ----
    KdsRoutingConfig loadRoutingConfig();
    void replacePortalRoutingConfig(const std::vector<KdsRoutingRuleView>& rules,
                                    const std::vector<KdsStationView>& stations);
    void saveRuleOrder(const std::vector<KdsRoutingRuleView>& rules, const QString& scope);
    // All seven columns are written: an absent colour, station or display name clears the stored one.
    void upsertRoutingRule(const KdsRoutingRuleView& rule);
    void deleteRoutingRule(const QString& id);
    void upsertStation(const KdsStationView& station);
    void deleteStation(const QString& id);
    // Names of the register's print categories of this location and of no location, in display order.
    QStringList venquilPrintCategorieen(const QString& locationId);

private:
    void upsertRule(const KdsRoutingRuleView& rule);

    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
