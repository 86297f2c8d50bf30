/*
 * Records the calls settings code makes on its ports in plain vectors, and answers from public
 * fields that a test may change between calls. The routing store takes a lock because a database
 * worker uses it while the test thread reads; the role and portal fakes have none and must stay on
 * one thread. Caught and catching() turn a task's exception into a value, so that a failed setter
 * can be waited for like a successful one.
 */
#pragma once

// Stand-ins for the role store, the portal reports and the print routing record in settings tests.

#include "services/settings/settings_ports.h"

#include <QCoroTask>

#include <exception>
#include <mutex>
#include <vector>

namespace venquil::testing {

class FakeRolePermissionSource : public RolePermissionSource {
public:
    // QCoro tasks start running at the call, so the context is recorded even before anyone awaits
    // the result. The permissions are copied at that moment; changing the field later affects the
    // next fetch only.
    QCoro::Task<PermissionSettings> resolveSettings(VenquilUserContext context) override {
        contexts.push_back(context);
        co_return permissions;
    }
    // A key that isn't in names gives a present but null QString, not nullopt.
    QCoro::Task<std::optional<QString>> rolNaam(QString roleKey) override {
        roleKeys.push_back(roleKey);
        co_return names.value(roleKey);
    }
    PermissionSettings permissions = PermissionSettings::basicCashier();
    QMap<QString, QString> names;
    std::vector<VenquilUserContext> contexts;
    std::vector<QString> roleKeys;
};

class FakePortalReporter : public SettingsPortalReporter {
public:
    void updatePresentationModes(VenquilPosProductScreenCategoryMode categoryMode, int dagStartUur,
                                 const QString& locationId,
                                 VenquilPosProductTileVisualMode tileVisualMode) override {
        // The last arg() fills both text markers in one pass, so a location id containing
        // something like %4 is kept literally.
        calls.push_back(QStringLiteral("updatePresentationModes %1 %2 %3 %4")
                            .arg(toString(categoryMode))
                            .arg(dagStartUur)
                            .arg(locationId, toString(tileVisualMode)));
    }
    void updateWerkbonToonPrijzen(int dagStartUur, const QString& locationId, bool value) override {
        calls.push_back(
            QStringLiteral("updateWerkbonToonPrijzen %1 %2 %3").arg(dagStartUur).arg(locationId).arg(value));
    }
    // An absent style is written as "-", so setting just the highlight gives
    // "updateOrderTicketStyle 0 loc-1 - rood".
    void updateOrderTicketStyle(int dagStartUur, const QString& locationId,
                                const std::optional<QString>& article,
                                const std::optional<QString>& highlight) override {
        calls.push_back(QStringLiteral("updateOrderTicketStyle %1 %2 %3 %4")
                            .arg(dagStartUur)
                            .arg(locationId, article.value_or("-"), highlight.value_or("-")));
    }
    void updateKpTopMarginLines(int dagStartUur, int lines, const QString& locationId) override {
        calls.push_back(
            QStringLiteral("updateKpTopMarginLines %1 %2 %3").arg(dagStartUur).arg(lines).arg(locationId));
    }
    void updatePrinterRoutingMode(int dagStartUur, const QString& locationId, const QString& mode) override {
        calls.push_back(
            QStringLiteral("updatePrinterRoutingMode %1 %2 %3").arg(dagStartUur).arg(locationId, mode));
    }
    void pushPosPresentationSettings(const PosPresentationPush& values, int) override {
        pushes.push_back(values);
    }

    std::vector<QString> calls;
    std::vector<PosPresentationPush> pushes;
};

// Keeps the record in memory; called on the database worker.
class InMemoryPrintRoutingStore : public PrintRoutingSettingsStore {
public:
    std::optional<PrintRoutingSettingEntry> load(AppDatabase&) override {
        std::lock_guard lock(mutex);
        return entry;
    }
    // Replaces the whole record, so a caller that changes one field must bring the others along.
    void upsert(AppDatabase&, const PrintRoutingSettingEntry& e) override {
        std::lock_guard lock(mutex);
        entry = e;
    }
    std::optional<PrintRoutingSettingEntry> stored() {
        std::lock_guard lock(mutex);
        return entry;
    }
    std::mutex mutex;
    std::optional<PrintRoutingSettingEntry> entry;
};

// A task's exception, caught on the event loop (a task that throws would never end QCoro::waitFor).
struct Caught {
    std::exception_ptr error;
    explicit operator bool() const { return static_cast<bool>(error); }
    // Needs a held exception; check the object as a bool first.
    QString message() const {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    }
};

// Owns the task by moving it into its own frame, so a temporary passed in stays alive until it has
// finished.
inline QCoro::Task<Caught> catching(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (...) {
        co_return Caught{std::current_exception()};
    }
    co_return Caught{};
}

} // namespace venquil::testing
