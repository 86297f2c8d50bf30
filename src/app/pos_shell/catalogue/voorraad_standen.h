#pragma once

// The location's stock states as the sales screens show them: the products that deviate from in stock (low,
// with an optional remaining count, or sold out), kept in step with the place that is authoritative for the
// location. On an extra register that is the main register (its list is copied at start and every 60 s); on
// any other register the register and the portal reconcile by update time in whole seconds at start and
// every 60 s, and local changes made after the first successful reconciliation go to the portal 2 s after
// the table last changed. Reports and resets run as audited commands. UI thread only.

#include "core/commands/command_metadata.h"
#include "core/domain/catalogue/product_availability.h"
#include "core/settings/venquil_settings_sources.h"

#include <QCoroTask>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

class Clock;
class DatabaseChangeNotifier;
class IdSource;
class ProductAvailabilityCloudService;
class VenquilHubHttpClient;
struct PosShellDependencies;

// A timer the holder drives its reconciliation and pushes with; the default is a QTimer, tests pass their
// own and fire it.
class VoorraadTimer {
public:
    virtual ~VoorraadTimer() = default;
    // (Re)starts: `onTimeout` runs after `interval`, and again every interval when `repeating`.
    virtual void start(std::chrono::milliseconds interval, bool repeating,
                       std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
};

// The location's sell-when-sold-out setting (true: a sold-out product may be sold after a warning). True
// until loaded and when nothing is stored.
class VoorraadTochVerkopen : public QObject {
    Q_OBJECT
public:
    // `dependencies` must outlive the object.
    explicit VoorraadTochVerkopen(PosShellDependencies& dependencies, QObject* parent = nullptr);

    bool waarde() const { return _waarde; }
    // Reads the stored setting; failures keep the value.
    QCoro::Task<void> laad();

Q_SIGNALS:
    void changed();

private:
    PosShellDependencies& _deps;
    bool _waarde = true;
};

struct VoorraadStandenOpties {
    // Null: the system clock and UUIDs. Must outlive the holder.
    const Clock* clock = nullptr;
    IdSource* ids = nullptr;
    // The signed-in user (actor of reports); unset: nobody signed in.
    std::function<VenquilUserContext()> gebruiker;
    // Unset: QTimers.
    std::function<std::unique_ptr<VoorraadTimer>()> maakTimer;
    // The portal's availability service; unset: one for the holder's customer API address (none without an
    // address, so a register without a portal makes no calls).
    std::function<std::unique_ptr<ProductAvailabilityCloudService>()> cloud;
    // The main register's client; unset: the running LAN runtime's.
    std::function<std::shared_ptr<VenquilHubHttpClient>()> hoofdkassa;
};

class VoorraadStanden : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kAfstemInterval{60'000};
    static constexpr std::chrono::milliseconds kPushVertraging{2'000};

    // `dependencies` and `tochVerkopen` must outlive the object.
    VoorraadStanden(PosShellDependencies& dependencies, VoorraadTochVerkopen& tochVerkopen,
                    VoorraadStandenOpties opties = {}, QObject* parent = nullptr);
    ~VoorraadStanden() override;

    // Product id → entry, only for the products that deviate.
    const QMap<QString, ProductAvailabilityEntry>& standen() const { return _standen; }
    // inStock without an entry.
    ProductAvailabilityStatus statusVan(const QString& productId) const;
    std::optional<qint64> aantalVan(const QString& productId) const;
    bool tochVerkopen() const { return _tochVerkopen.waarde(); }
    // The portal's known version per product.
    const QMap<QString, qint64>& cloudVersies() const { return _cloudVersies; }
    bool afgestemd() const { return _afgestemd; }

    // Starts: follows the table (every committed change reloads the map and plans a push), loads the
    // setting, runs one reconciliation and starts the 60-second timer. Runs once; later calls do nothing.
    void volg();
    bool volgt() const { return _notifier != nullptr; }
    // Stops the timers and the table subscription; work that ends later changes nothing.
    void dispose();

    // Loads the map again; failures keep the old map. A load never replaces the result of one started later.
    QCoro::Task<void> laadOpnieuw();
    // Reports a product's stock state; none on success, else the failure message ("Melden mislukt." when
    // there is none).
    QCoro::Task<std::optional<QString>> meld(QString productId, ProductAvailabilityStatus status,
                                             std::optional<qint64> aantal = std::nullopt);
    // Puts every product back in stock; the number put back, none when the command failed.
    QCoro::Task<std::optional<int>> allesOpVoorraad();
    // One reconciliation (with the main register on an extra register). Skipped while one still runs.
    QCoro::Task<void> stemAfMetCloud();
    // One copy of the main register's list and setting (extra register only).
    QCoro::Task<void> stemAfMetHoofdkassa();

Q_SIGNALS:
    void changed();

private:
    void onTablesChanged(const QStringList& tables);
    bool _levend() const { return !_disposed; }
    bool _isSatelliet() const;
    std::unique_ptr<ProductAvailabilityCloudService> _cloud() const;
    CommandMetadata _metadata() const;
    void _planPush();
    std::vector<ProductAvailabilityEntry> _teSturen() const;
    QCoro::Task<void> _stuurGewijzigd();
    QCoro::Task<void> _stemAf();
    // Pushes the entries; when the portal accepts them, records their versions and forgets their marks.
    QCoro::Task<bool> _stuur(std::vector<ProductAvailabilityEntry> entries);
    QCoro::Task<void> _vergeetMarkeringen(std::vector<ProductAvailabilityEntry> sent);
    QDateTime _nu() const;

    PosShellDependencies& _deps;
    VoorraadTochVerkopen& _tochVerkopen;
    VoorraadStandenOpties _opties;
    QMap<QString, ProductAvailabilityEntry> _standen;
    QMap<QString, qint64> _cloudVersies;
    bool _afgestemd = false;
    bool _bezig = false;
    bool _disposed = false;
    std::unique_ptr<DatabaseChangeNotifier> _notifier;
    std::unique_ptr<VoorraadTimer> _afstemTimer;
    std::unique_ptr<VoorraadTimer> _pushTimer;
    quint64 _laadGeneratie = 0;
    quint64 _toegepasteGeneratie = 0;
};

} // namespace venquil
