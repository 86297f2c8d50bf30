/*
 * Shows and edits the print categories of one location and carries each change to the portal and
 * to the other registers. The table joins _categories, the stored rows, with _drafts, what the
 * user has typed, by id; show() replaces both together. A change is first written to the database
 * with a pending record, then recorded for the other registers and pushed without waiting; an
 * accepted push settles its record, and a refused one is sent again at a later load. load() shows
 * the local rows first, after which syncWithPortal sends what is pending before it pulls.
 */
#include "app/backoffice/products/screens/printing/print_categories_tab_model.h"
#include "core/runtime/owner_guard.h"

// The wiring header uses the parity snapshot without including it.
#include "core/masterdata/parity/masterdata_parity_snapshot.h"

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/screens/printing/print_categories_tab_rules.h"
#include "app/network/masterdata_wiring.h"
#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "core/database/app_database.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/masterdata/snapshots/print_snapshots.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/printing/print_category_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/settings/location_email_settings.h"
#include "core/use_cases/printing/kds_schermen_json.h"
#include "services/backoffice/article_management_service.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/portal_sync/print_category_portal_sync_service.h"
#include "services/runtime/task_outcome.h"

#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

namespace venquil {

namespace print_categories_tab_detail {

// Writing, pushing and pulling must all use this one list. With separate keys a pull would not see
// the changes still waiting here and would overwrite them.
const char* pendingKey() {
    return kPendingPrintCategoryPushesKey;
}

// What the pushes need, copied so they outlive the tab.
struct PortalLink {
    // Not owned. A push uses it again after its wait, when the tab may be closed, so the database
    // has to outlive every running push.
    AppDatabase* database = nullptr;
    std::optional<QString> baseUrl;
    QString tenantId;
    QString locationId;
    // May become null while a push is under way; markSection then has nothing to mark and returns.
    QPointer<PortalSyncService> portalSync;

    // A register without a cloud tenant or portal address makes no calls and keeps nothing pending.
    bool reachable() const { return baseUrl && !baseUrl->trimmed().isEmpty() && heeftCloudTenant(tenantId); }
};

PortalLink portalLinkOf(PosShellDependencies& deps) {
    return PortalLink{&deps.database, deps.customerApiBaseUrl, deps.tenantId, deps.locationId,
                      QPointer<PortalSyncService>(deps.portalSync.get())};
}

// The categories of this register's tenant and location (a category of no location belongs to every one).
std::vector<PrintCategoryEntry> ownCategories(AppDatabase& database, const QString& tenantId,
                                              const QString& locationId) {
    std::vector<PrintCategoryEntry> out;
    // The tenant must match in every case. For location L1 the categories with no location, an
    // empty one or L1 stay, and those of L2 are left out.
    for (PrintCategoryEntry& category : PrintCategoryRepository(database).listActive())
        if (category.tenantId == tenantId &&
            (!category.locationId || category.locationId->isEmpty() || *category.locationId == locationId))
            out.push_back(std::move(category));
    return out;
}

QCoro::Task<void> markSection(QPointer<PortalSyncService> portalArgument, QString sectionArgument) {
    const QPointer<PortalSyncService> portal = portalArgument;
    const QString section = sectionArgument;
    // The sync service may have been destroyed between the start of the push and its refusal.
    if (!portal)
        co_return;
    auto marking = portal->addPendingSectionPush(section);
    co_await marking;
}

enum class PushKind { create, update, remove };

// True when the portal accepted the push (nothing is sent, and nothing refused, without a portal).
QCoro::Task<bool> pushOne(PortalLink linkArgument, PushKind kindArgument, PrintCategoryEntry rowArgument) {
    const PortalLink link = linkArgument;
    const PushKind kind = kindArgument;
    const PrintCategoryEntry row = rowArgument;
    // Shared, because the callback holds its own copy of the pointer while the result is read here
    // after the push has ended.
    auto refused = std::make_shared<bool>(false);
    const QPointer<PortalSyncService> sync = link.portalSync;
    PrintCategoryPortalSyncService portal(link.baseUrl, link.tenantId, link.locationId,
                                          [refused, sync](QString section) {
                                              *refused = true;
                                              // Set before the section is marked, so the refusal
                                              // counts even when there is no sync service to mark
                                              // it with.
                                              return markSection(sync, section);
                                          });
    if (kind == PushKind::create) {
        auto pushing = portal.pushCreate(row);
        co_await pushing;
    } else if (kind == PushKind::update) {
        auto pushing = portal.pushUpdate(row);
        co_await pushing;
    } else {
        // A removal sends nothing but the id, so a row with its other fields empty is enough here;
        // readPendingWork relies on that.
        auto pushing = portal.pushDelete(row.id);
        co_await pushing;
    }
    // Acceptance is read from the callback not having been called, not from a returned status.
    co_return !*refused;
}

// Settles the records of accepted pushes: each goes only when it still holds the change that was sent.
QCoro::Task<void> forgetPending(AppDatabase* databaseArgument, std::vector<PendingTabPush> sentArgument) {
    AppDatabase* database = databaseArgument;
    const std::vector<PendingTabPush> sent = sentArgument;
    // Spares a database task when there is nothing to settle, as after a load without stale
    // records.
    if (sent.empty())
        co_return;
    // A failure here is only logged. The record then stays, and the row is simply sent once more
    // at a later load.
    auto removing = asOutcome(database->run([sent](AppDatabase& d) {
        for (const PendingTabPush& push : sent)
            settlePendingTabPush(d, pendingKey(), push);
        return true;
    }));
    const TaskOutcome<bool> removed = co_await removing;
    if (!removed)
        vlog(QStringLiteral("print_categories.pending_not_cleared: ") + removed.errorMessage());
}

// The record a write gave the row, which its push answers (none without a reachable portal).
PendingTabPush sentRecord(const std::vector<PendingTabPush>& written, const QString& id) {
    for (const PendingTabPush& recorded : written)
        if (recorded.id == id)
            return recorded;
    // Reached when nothing was recorded for the row, as without a reachable portal; pushAndSettle
    // then returns before it uses this value.
    return PendingTabPush{id, PendingTabPush::Kind::updated, -1};
}

// Pushes one row; an accepted push settles the change it carried (a refused one stays for the next visit).
QCoro::Task<void> pushAndSettle(PortalLink linkArgument, PushKind kindArgument,
                                PrintCategoryEntry rowArgument, PendingTabPush sentArgument) {
    const PortalLink link = linkArgument;
    const PushKind kind = kindArgument;
    const PrintCategoryEntry row = rowArgument;
    const PendingTabPush sent = sentArgument;
    // An unreachable portal must not pass as acceptance, which is what pushOne would report when
    // nothing is sent.
    if (!link.reachable())
        co_return;
    auto pushing = pushOne(link, kind, row);
    const bool accepted = co_await pushing;
    if (!accepted)
        co_return;
    // Settles exactly the record that was sent. If a name goes from A to B and then to C before
    // the push of B is answered, that answer leaves the record of C pending.
    auto forgetting = forgetPending(link.database, {sent});
    co_await forgetting;
}

// One reorder request; when accepted, the rows this move marked pending are settled (rows pending from
// before still miss more than their position).
QCoro::Task<void> pushReorderAndSettle(PortalLink linkArgument, std::vector<PrintCategoryEntry> rowsArgument,
                                       std::vector<PendingTabPush> newlyPendingArgument) {
    const PortalLink link = linkArgument;
    const std::vector<PrintCategoryEntry> rows = rowsArgument;
    const std::vector<PendingTabPush> newlyPending = newlyPendingArgument;
    if (!link.reachable())
        co_return;
    auto refused = std::make_shared<bool>(false);
    const QPointer<PortalSyncService> sync = link.portalSync;
    PrintCategoryPortalSyncService portal(link.baseUrl, link.tenantId, link.locationId,
                                          [refused, sync](QString section) {
                                              *refused = true;
                                              return markSection(sync, section);
                                          });
    auto pushing = portal.pushReorder(rows);
    co_await pushing;
    // After a refusal all records stay, so each moved row is sent as a single update at a later
    // load.
    if (*refused)
        co_return;
    auto forgetting = forgetPending(link.database, newlyPending);
    co_await forgetting;
}

// The pending rows as they are stored now: created and updated rows with their live row, deleted ones by
// id; records whose row is gone are dropped.
struct PendingWork {
    struct Push {
        PushKind kind;
        PrintCategoryEntry row;
        // Kept beside the row, because settling compares the stored record with this one.
        PendingTabPush record;
    };
    std::vector<Push> pushes;
    std::vector<PendingTabPush> stale;
};

PendingWork readPendingWork(AppDatabase& database) {
    PendingWork work;
    PrintCategoryRepository categories(database);
    // Rows are looked up in the same database task that reads the list, so both belong to the same
    // moment.
    for (const PendingTabPush& pending : readPendingTabPushes(database, pendingKey())) {
        // Handled before the lookup, since a deletion has to reach the portal whether or not a
        // live row is found.
        if (pending.kind == PendingTabPush::Kind::deleted) {
            PrintCategoryEntry gone;
            gone.id = pending.id;
            work.pushes.push_back({PushKind::remove, gone, pending});
            continue;
        }
        // Reads the row as it is now, not as it was when it was marked, so several changes since
        // the last visit go out as one push with the latest values.
        const std::optional<PrintCategoryEntry> row = categories.findById(pending.id);
        if (!row) {
            work.stale.push_back(pending);
            continue;
        }
        // A row the portal has not yet accepted goes out as a creation even when it has been
        // edited since; its stored values already include the edits.
        work.pushes.push_back(
            {pending.kind == PendingTabPush::Kind::created ? PushKind::create : PushKind::update, *row,
             pending});
    }
    return work;
}

QCoro::Task<void> resendPending(PortalLink linkArgument) {
    const PortalLink link = linkArgument;
    if (!link.reachable())
        co_return;
    auto reading = asOutcome(link.database->run([](AppDatabase& d) { return readPendingWork(d); }));
    TaskOutcome<PendingWork> work = co_await reading;
    // When the list cannot be read nothing is sent and nothing dropped, so the records wait for a
    // later load.
    if (!work) {
        vlog(QStringLiteral("print_categories.pending_unreadable: ") + work.errorMessage());
        co_return;
    }
    auto dropping = forgetPending(link.database, work.value().stale);
    co_await dropping;
    // One at a time, in the order of the list. A refused push keeps its record and does not stop
    // the ones after it.
    for (const PendingWork::Push& push : work.value().pushes) {
        auto pushing = pushAndSettle(link, push.kind, push.row, push.record);
        co_await pushing;
    }
}

QCoro::Task<std::vector<Json>> fetchItems(PortalLink linkArgument) {
    const PortalLink link = linkArgument;
    // An empty list makes the pull that follows write nothing.
    if (!link.reachable())
        co_return std::vector<Json>{};
    // Made without the refusal callback: this only reads, so a failed fetch marks no section for a
    // later push.
    PrintCategoryPortalSyncService portal(link.baseUrl, link.tenantId, link.locationId);
    auto fetching = portal.fetchFromPortal();
    std::vector<Json> items = co_await fetching;
    co_return items;
}

// Writes the portal's items in order, passing over rows still pending and rows deleted here; a malformed
// item ends the pull (the rows written before it stay).
void writePulled(AppDatabase& database, const std::vector<Json>& items, const QString& tenantId,
                 const std::map<QString, QStringList>& shownScreenKeys, const QDateTime& now) {
    // Read inside the task that writes, after the fetch, so a change saved while the portal was
    // answering is protected too.
    const std::vector<PendingTabPush> pending = readPendingTabPushes(database, pendingKey());
    PrintCategoryRepository categories(database);
    for (const Json& item : items) {
        PrintCategoryEntry entry;
        try {
            const auto id = item.find("id");
            std::optional<QStringList> fallback;
            // The type is tested first, because reading a JSON number as text throws an error that
            // the catch below does not take. An id that is missing, not a text or not shown in the
            // tab gives no fallback.
            if (id != item.end() && id->is_string())
                if (const auto shown = shownScreenKeys.find(id->get<QString>());
                    shown != shownScreenKeys.end())
                    fallback = shown->second;
            entry = printCategoryFromPortal(item, tenantId, fallback, now);
        } catch (const PrintCategoryPortalFormatError& malformed) {
            vlog(QStringLiteral("print_categories.pull_stopped: ") + QString::fromUtf8(malformed.what()));
            return;
        }
        // The local change is newer than what the portal knows; writing the item would lose it
        // before it was sent.
        if (isPendingTabPush(pending, entry.id))
            continue;
        // Reads the stored row itself to see deletedAt. Without this test a portal that still
        // lists a category would bring it back after its deletion here.
        const std::optional<schema::PrintCategory> stored =
            schema::printCategoriesTable().selectOne(database.connection(), "WHERE \"id\" = ?", entry.id);
        if (stored && stored->deletedAt)
            continue;
        categories.upsert(entry);
    }
}

// Records each change for the other registers, in order, while this register is the authority; failures
// are only logged.
QCoro::Task<void> recordInOrder(PosShellDependencies* depsArgument,
                                std::vector<std::pair<PrintCategoryEntry, Json>> changesArgument) {
    PosShellDependencies* deps = depsArgument;
    const std::vector<std::pair<PrintCategoryEntry, Json>> changes = changesArgument;
    for (const auto& [row, snapshot] : changes) {
        // Asked again for each row, since this register may lose the authority during the wait for
        // the row before. The remaining changes are then not recorded.
        if (!deps->masterdata || !deps->masterdataGuard || !deps->masterdataGuard->canWrite())
            co_return;
        auto recording = asOutcome(deps->masterdata->distribution().recordHubChange(
            row.id, QStringLiteral("print_category"), row.locationId, snapshot, deps->deviceId, row.tenantId,
            printCategoryHubVersion(row.updatedAt), MasterdataChangeSource::system));
        // A failed record does not end the loop; the rows after it are still tried.
        const TaskOutcome<void> recorded = co_await recording;
        if (!recorded)
            vlog(QStringLiteral("print_categories.hub_change_failed %1: %2")
                     .arg(row.id, recorded.errorMessage()));
    }
}

// The returned function keeps only the pointer, so the argument has to be a string literal or live
// at least as long as the push.
std::function<void(const QString&)> logFailure(const char* what) {
    return [what](const QString& message) {
        vlog(QStringLiteral("print_categories.%1: %2").arg(QString::fromLatin1(what), message));
    };
}

QVariantMap labelsMap(const std::map<QString, QString>& labels) {
    QVariantMap out;
    for (const auto& [key, label] : labels)
        out.insert(key, label);
    return out;
}

} // namespace print_categories_tab_detail

namespace pct = print_categories_tab_detail;

PrintCategoriesTabModel::PrintCategoriesTabModel(QObject* parent) : QObject(parent) {}

PrintCategoriesTabModel::~PrintCategoriesTabModel() = default;

void PrintCategoriesTabModel::setContext(VenquilBackofficeContext* context) {
    if (context == _context)
        return;
    _context = context;
    Q_EMIT contextChanged();
    // One load for each tab object, started by the first context that is not null. A null context
    // leaves the flag down, so a later one can still start it.
    if (_loadStarted || !_context)
        return;
    // Raised here and not in load(), so two contexts set in quick succession queue a single load.
    // The timer has this tab as its context object, and Qt drops the call if the tab is deleted
    // first.
    _loadStarted = true;
    // After the first frame, if the tab is still shown.
    QTimer::singleShot(0, this, [this] { load(); });
}

void PrintCategoriesTabModel::setDialogHost(QQuickItem* host) {
    if (host == _host)
        return;
    _host = host;
    Q_EMIT contextChanged();
}

void PrintCategoriesTabModel::setCreateTrigger(int value) {
    // Only a rise after the first value opens the dialog. If 4 comes first it is merely stored; 5
    // then opens the dialog, and going back to 3 only stores it. A page built with a counter that
    // was raised earlier therefore does not open it by itself.
    const bool raised = _triggerSeen && value > _trigger;
    // Set before the comparison below, so a first value equal to the initial one also counts as
    // seen and the next rise works.
    _triggerSeen = true;
    if (value == _trigger)
        return;
    _trigger = value;
    Q_EMIT contextChanged();
    if (raised)
        openCreate();
}

PosShellSession* PrintCategoriesTabModel::session() const {
    return _context ? _context->session() : nullptr;
}

// Asked before a dialog opens and again before the write, because the authority may be lost while
// the dialog is open. A missing guard refuses with the notice, a missing session without one.
bool PrintCategoriesTabModel::mayChange() const {
    PosShellSession* shell = session();
    if (!shell)
        return false;
    const auto& guard = shell->dependencies().masterdataGuard;
    if (guard && guard->canWrite())
        return true;
    notice(QString::fromUtf8(ArticleManagementService::kAuthorityMessage));
    return false;
}

void PrintCategoriesTabModel::notice(const QString& text) const {
    if (_context)
        _context->showSnack(text, 4000);
}

QVariantList PrintCategoriesTabModel::rows() const {
    QVariantList out;
    const int count = int(_categories.size());
    for (int i = 0; i < count; ++i) {
        const PrintCategoryEntry& category = _categories[std::size_t(i)];
        // show() makes a draft for every category it stores, so this lookup only skips a row if
        // that rule is broken.
        const auto draft = _drafts.find(category.id);
        if (draft == _drafts.end())
            continue;
        const Draft& d = draft->second;
        // index counts from 0 and is what moveUp and moveDown take; number counts from 1 for
        // display. The field values come from the draft, so unsaved input stays visible, and
        // canSave follows the same rule as save().
        out.append(QVariantMap{{QStringLiteral("id"), category.id},
                               {QStringLiteral("index"), i},
                               {QStringLiteral("number"), i + 1},
                               {QStringLiteral("name"), d.name},
                               {QStringLiteral("sort"), d.sort},
                               {QStringLiteral("printEnabled"), d.printEnabled},
                               {QStringLiteral("roleKeys"), d.roleKeys},
                               {QStringLiteral("screenKeys"), d.screenKeys},
                               {QStringLiteral("canUp"), i > 0},
                               {QStringLiteral("canDown"), i < count - 1},
                               {QStringLiteral("canSave"), !d.name.trimmed().isEmpty()}});
    }
    return out;
}

QVariantMap PrintCategoriesTabModel::roleLabels() const {
    return pct::labelsMap(_roleLabels);
}

QVariantMap PrintCategoriesTabModel::screenLabels() const {
    return pct::labelsMap(_screenLabels);
}

QVariantList PrintCategoriesTabModel::sortChoices() const {
    return articleChoiceList(printCategorySortChoices());
}

QString PrintCategoriesTabModel::emptyTitle() const {
    return QString::fromUtf8(kPrintCategoriesEmptyTitle);
}

QString PrintCategoriesTabModel::emptyMessage() const {
    return QString::fromUtf8(kPrintCategoriesEmptyMessage);
}

void PrintCategoriesTabModel::show(std::vector<PrintCategoryEntry> categories) {
    // A row keeps what was typed and chosen for its category; a new category starts from its stored values.
    std::map<QString, Draft> drafts;
    for (const PrintCategoryEntry& category : categories) {
        // Drafts are matched by id and not by position, so a half-typed name stays with its
        // category when the order changes.
        const auto kept = _drafts.find(category.id);
        drafts[category.id] =
            kept != _drafts.end()
                ? kept->second
                : Draft{category.name, printCategoryNormalizeSort(category.withinCategorySort),
                        category.printEnabled, category.printerRoleKeys, category.kdsScreenKeys};
    }
    // Replaced only after the loop, which still reads the old drafts. A category that is no longer
    // listed loses its draft here.
    _drafts = std::move(drafts);
    _categories = std::move(categories);
    Q_EMIT changed();
}

void PrintCategoriesTabModel::setName(const QString& id, const QString& text) {
    // An unchanged text emits nothing; a field that writes back the text it was just given would
    // otherwise have all rows rebuilt again.
    if (auto draft = _drafts.find(id); draft != _drafts.end() && draft->second.name != text) {
        draft->second.name = text;
        Q_EMIT changed();
    }
}

void PrintCategoriesTabModel::setSort(const QString& id, const QString& value) {
    if (auto draft = _drafts.find(id); draft != _drafts.end()) {
        // Normalised at once, so the draft holds the same form that is stored and that the choice
        // list is compared with.
        draft->second.sort = printCategoryNormalizeSort(value);
        Q_EMIT changed();
    }
}

void PrintCategoriesTabModel::setPrintEnabled(const QString& id, bool on) {
    if (auto draft = _drafts.find(id); draft != _drafts.end()) {
        draft->second.printEnabled = on;
        Q_EMIT changed();
    }
}

void PrintCategoriesTabModel::setRoles(const QString& id, const QStringList& keys) {
    if (auto draft = _drafts.find(id); draft != _drafts.end()) {
        draft->second.roleKeys = keys;
        Q_EMIT changed();
    }
}

void PrintCategoriesTabModel::setScreens(const QString& id, const QStringList& keys) {
    if (auto draft = _drafts.find(id); draft != _drafts.end()) {
        draft->second.screenKeys = keys;
        Q_EMIT changed();
    }
}

void PrintCategoriesTabModel::save(const QString& id) {
    const auto draft = _drafts.find(id);
    if (draft == _drafts.end())
        return;
    for (const PrintCategoryEntry& category : _categories) {
        if (category.id != id)
            continue;
        const QString name = draft->second.name.trimmed();
        // The same test as canSave, repeated because save can be called for any id.
        if (name.isEmpty())
            return;
        // Starts from the stored row, so the id, tenant, location, position and creation time stay
        // as they are, and only the five draft fields are replaced. A name typed with spaces
        // around it is stored without them.
        PrintCategoryEntry edited = category;
        edited.name = name;
        edited.printEnabled = draft->second.printEnabled;
        edited.withinCategorySort = draft->second.sort;
        edited.printerRoleKeys = draft->second.roleKeys;
        edited.kdsScreenKeys = draft->second.screenKeys;
        update(edited);
        return;
    }
}

void PrintCategoriesTabModel::moveUp(int index) {
    moveUpAt(index);
}

void PrintCategoriesTabModel::moveDown(int index) {
    // Moving a row down is moving the row below it up. With three rows, index 0 becomes
    // moveUpAt(1), while index 2 fails the test because nothing lies below it.
    if (index >= 0 && index < int(_categories.size()) - 1)
        moveUpAt(index + 1);
}

void PrintCategoriesTabModel::remove(const QString& id) {
    confirmDelete(id);
}

void PrintCategoriesTabModel::openCreate() {
    openCreateDialog();
}

QCoro::Task<void> PrintCategoriesTabModel::load() {
    const QPointer<PrintCategoriesTabModel> self(this);
    PosShellSession* shell = session();
    if (!shell)
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    _loading = true;
    _error.clear();
    Q_EMIT changed();
    // Everything the first display needs, read in one database task so that the categories and the
    // labels appear together.
    struct Loaded {
        std::vector<PrintCategoryEntry> categories;
        PrintCategoryRoleContext roles;
        std::map<QString, QString> screens;
    };
    const QString tenantId = deps.tenantId;
    const QString locationId = deps.locationId;
    // The task gets copies of the ids and fills its own Loaded; it touches no member of the tab,
    // which may be deleted while it runs.
    auto reading = asOutcome(deps.database.run([tenantId, locationId](AppDatabase& d) {
        Loaded loaded;
        loaded.categories = pct::ownCategories(d, tenantId, locationId);
        loaded.roles = printCategoryRoleContext(PrintRoutingSettingsRepository(d).load());
        // Unreadable screen settings must not fail the whole load, so the categories and role
        // labels already read are kept.
        try {
            loaded.screens = printCategoryScreenLabels(leesKdsSchermen(
                LocalPosPresentationPrefsRepository(d).readKdsForward(locationId).schermenJson));
        } catch (const std::exception&) {
            // No readable screens: no labels.
        }
        return loaded;
    }));
    TaskOutcome<Loaded> loaded = co_await guard(this, reading);
    // Tested before anything is written to a member, since the tab may have been closed during the
    // read.
    if (!self)
        co_return;
    // Cleared before the failure test, so the loading state ends on both paths.
    _loading = false;
    if (!loaded) {
        _error = QString::fromUtf8(kPrintCategoriesLoadFailed) + loaded.errorMessage();
        Q_EMIT changed();
        co_return;
    }
    Loaded values = std::move(loaded).value();
    _perGroep = values.roles.perGroep;
    _roleLabels = std::move(values.roles.roleLabels);
    _screenLabels = std::move(values.screens);
    // Looks at the categories as well as the labels, so it has to run before they are moved into
    // show().
    _showScreens = printCategoryShowsScreens(_screenLabels, values.categories);
    show(std::move(values.categories));
    // Not awaited: the local rows are already on screen, and a slow or unreachable portal does not
    // hold them back. A failure is only logged.
    runUnawaited<void>(syncWithPortal(), [](const QString& message) {
        vlog(QStringLiteral("print_categories.pull_failed: ") + message);
    });
}

// Reads the categories again but not the role and screen labels, which stay as load() found them.
QCoro::Task<void> PrintCategoriesTabModel::reload() {
    const QPointer<PrintCategoriesTabModel> self(this);
    PosShellSession* shell = session();
    if (!shell)
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    const QString tenantId = deps.tenantId;
    const QString locationId = deps.locationId;
    auto reading = asOutcome(deps.database.run(
        [tenantId, locationId](AppDatabase& d) { return pct::ownCategories(d, tenantId, locationId); }));
    TaskOutcome<std::vector<PrintCategoryEntry>> read = co_await guard(this, reading);
    // When the read fails the rows on screen are left as they are.
    if (self && read)
        show(std::move(read).value());
}

QCoro::Task<void> PrintCategoriesTabModel::syncWithPortal() {
    const QPointer<PrintCategoriesTabModel> self(this);
    PosShellSession* shell = session();
    if (!shell)
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    const pct::PortalLink link = pct::portalLinkOf(deps);
    const QString tenantId = deps.tenantId;
    const Clock* clock = &shell->clock();
    // What still has to reach the portal goes first, so the pull meets the portal with it.
    auto resending = pct::resendPending(link);
    co_await guard(this, resending);
    auto fetching = pct::fetchItems(link);
    const std::vector<Json> items = co_await guard(this, fetching);
    if (!self)
        co_return;
    // Taken from the rows the tab holds after the fetch and copied into the database task, which
    // must not reach into the tab itself.
    std::map<QString, QStringList> shownScreenKeys;
    for (const PrintCategoryEntry& category : _categories)
        shownScreenKeys[category.id] = category.kdsScreenKeys;
    // One moment for the whole pull, so every item written from it gets the same time.
    const QDateTime now = clock->nowUtc();
    auto writing = asOutcome(deps.database.run([items, tenantId, shownScreenKeys, now](AppDatabase& d) {
        pct::writePulled(d, items, tenantId, shownScreenKeys, now);
        return true;
    }));
    const TaskOutcome<bool> written = co_await guard(this, writing);
    if (!written) {
        vlog(QStringLiteral("print_categories.pull_not_written: ") + written.errorMessage());
        co_return;
    }
    if (!self)
        co_return;
    // Brings in what the pull has written. Drafts survive this through show(), so input made
    // during the sync is not lost.
    auto reloading = reload();
    co_await reloading;
}

// Stores the rows and their pending records in one database task and returns what the later steps
// need: a snapshot for each row in the same order, the records their pushes have to settle, and
// the ids whose deletion need not be sent. It throws on failure, a missing session included, so
// callers wrap it in asOutcome.
QCoro::Task<PrintCategoriesTabModel::Written>
PrintCategoriesTabModel::write(std::vector<PrintCategoryEntry> rowsArgument,
                               PendingTabPush::Kind kindArgument) {
    const std::vector<PrintCategoryEntry> rows = rowsArgument;
    const PendingTabPush::Kind kind = kindArgument;
    PosShellSession* shell = session();
    if (!shell)
        throw std::logic_error("print categories: no session");
    PosShellDependencies& deps = shell->dependencies();
    // Without a tenant or portal address no push would ever settle a record, so none is made.
    const bool keepPending = pct::portalLinkOf(deps).reachable();
    auto writing = deps.database.run([rows, kind, keepPending](AppDatabase& d) {
        Written written;
        // Read once before the loop: it shows what was waiting before this write, which the
        // records added below must not blur.
        const std::vector<PendingTabPush> before =
            keepPending ? readPendingTabPushes(d, pct::pendingKey()) : std::vector<PendingTabPush>{};
        PrintCategoryRepository categories(d);
        for (const PrintCategoryEntry& row : rows) {
            categories.upsert(row);
            if (keepPending) {
                // Pending until the portal accepts the push; a row the portal never got is simply forgotten
                // when it is deleted.
                const auto earlier = std::find_if(before.begin(), before.end(),
                                                  [&](const PendingTabPush& p) { return p.id == row.id; });
                // A row made while the portal could not be reached, and deleted before it was ever
                // accepted, needs neither a creation nor a deletion there. Its record is dropped,
                // and the id goes into unsent so that no push is started.
                if (kind == PendingTabPush::Kind::deleted && earlier != before.end() &&
                    earlier->kind == PendingTabPush::Kind::created) {
                    settlePendingTabPush(d, pct::pendingKey(), *earlier);
                    written.unsent << row.id;
                } else {
                    // Keeps the record as the call returns it, not the one passed in, because
                    // settling compares with what was actually stored.
                    const PendingTabPush recorded =
                        addPendingTabPush(d, pct::pendingKey(), PendingTabPush{row.id, kind});
                    written.recorded.push_back(recorded);
                    // Tells moved rows that were in step with the portal from those that were not.
                    // If A had a refused rename and is now swapped with B, only B is listed here,
                    // and the accepted reorder leaves the rename of A pending.
                    if (earlier == before.end())
                        written.newlyPending.push_back(recorded);
                }
            }
            // Read back after the upsert, so the snapshot shows the row as the database holds it
            // and not as the caller passed it.
            const std::optional<schema::PrintCategory> stored =
                schema::printCategoriesTable().selectOne(d.connection(), "WHERE \"id\" = ?", row.id);
            // One entry for every row, even an empty object, because recordHubChanges pairs the
            // snapshots with the rows by index.
            written.snapshots.push_back(stored ? printCategorySnapshot(*stored) : Json::object());
        }
        return written;
    });
    Written written = co_await writing;
    co_return written;
}

void PrintCategoriesTabModel::recordHubChanges(const std::vector<PrintCategoryEntry>& rows,
                                               const std::vector<Json>& snapshots) const {
    PosShellSession* shell = session();
    if (!shell)
        return;
    std::vector<std::pair<PrintCategoryEntry, Json>> changes;
    // Stops at the shorter list, so a row is never paired with a snapshot that is not there.
    for (std::size_t i = 0; i < rows.size() && i < snapshots.size(); ++i)
        changes.emplace_back(rows[i], snapshots[i]);
    // Started without waiting. The dependencies are passed as a plain pointer and used after each
    // wait, so they have to outlive the recording.
    runUnawaited<void>(pct::recordInOrder(&shell->dependencies(), std::move(changes)),
                       [](const QString& message) {
                           vlog(QStringLiteral("print_categories.hub_change_failed: ") + message);
                       });
}

QCoro::Task<void> PrintCategoriesTabModel::openCreateDialog() {
    const QPointer<PrintCategoriesTabModel> self(this);
    if (!session() || !mayChange())
        co_return;
    // Owned by this coroutine and not by the dialog, because the input is still read from it after
    // the dialog has closed.
    auto model = std::make_unique<PrintCategoryCreateDialogModel>(
        ArticleDialogEnvironment{&session()->articleManagementController(), _context, _host}, _perGroep,
        _showScreens, _roleLabels, _screenLabels);
    auto running = runArticleDialog(_host, QStringLiteral("PrintCategoryCreateDialog.qml"),
                                    QPointer<ArticleDialogModel>(model.get()));
    co_await guard(this, running);
    // accepted() is true only after accept(); a dialog closed in another way creates nothing.
    if (!self || !model->accepted())
        co_return;
    auto creating = create(model->name(), model->sort(), model->roleKeys(), model->screenKeys());
    co_await creating;
}

QCoro::Task<void> PrintCategoriesTabModel::create(QString nameArgument, QString sortArgument,
                                                  QStringList roleKeysArgument,
                                                  QStringList screenKeysArgument) {
    const QString name = nameArgument.trimmed();
    const QString sort = sortArgument;
    const QStringList roleKeys = roleKeysArgument;
    const QStringList screenKeys = screenKeysArgument;
    const QPointer<PrintCategoriesTabModel> self(this);
    PosShellSession* shell = session();
    if (!shell || name.isEmpty() || !mayChange())
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    PrintCategoryEntry category;
    category.id = shell->ids().newId();
    category.tenantId = deps.tenantId;
    // A register without a location leaves the field unset, and such a category then belongs to
    // every location of the tenant.
    if (!deps.locationId.isEmpty())
        category.locationId = deps.locationId;
    category.name = name;
    // Puts the new category at the end: with three rows at positions 0, 1 and 2 it gets 3.
    category.sortOrder = qint64(_categories.size());
    category.printEnabled = true;
    category.withinCategorySort = printCategoryNormalizeSort(sort);
    category.createdAt = category.updatedAt = shell->clock().nowUtc();
    category.printerRoleKeys = roleKeys;
    category.kdsScreenKeys = screenKeys;
    // The kind created is what later lets a deletion before the first accepted push go by without
    // contacting the portal.
    auto writing = asOutcome(write({category}, PendingTabPush::Kind::created));
    TaskOutcome<Written> written = co_await guard(this, writing);
    // The outcome is tested before self, so a failed write is logged even when the tab has been
    // closed.
    if (!written) {
        vlog(QStringLiteral("print_categories.create_failed: ") + written.errorMessage());
        co_return;
    }
    if (!self)
        co_return;
    recordHubChanges({category}, written.value().snapshots);
    // Runs apart from the tab with its own copies of link, row and record, so the list refreshes
    // without waiting for the portal and closing the tab does not stop the push.
    runUnawaited<void>(pct::pushAndSettle(pct::portalLinkOf(deps), pct::PushKind::create, category,
                                          pct::sentRecord(written.value().recorded, category.id)),
                       pct::logFailure("push_failed"));
    auto reloading = reload();
    co_await reloading;
}

QCoro::Task<void> PrintCategoriesTabModel::update(PrintCategoryEntry categoryArgument) {
    PrintCategoryEntry category = categoryArgument;
    const QPointer<PrintCategoriesTabModel> self(this);
    PosShellSession* shell = session();
    if (!shell || !mayChange())
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    category.withinCategorySort = printCategoryNormalizeSort(category.withinCategorySort);
    // Also gives the version under which the change is recorded for the other registers, so it has
    // to be set before the write.
    category.updatedAt = shell->clock().nowUtc();
    auto writing = asOutcome(write({category}, PendingTabPush::Kind::updated));
    TaskOutcome<Written> written = co_await guard(this, writing);
    if (!written) {
        vlog(QStringLiteral("print_categories.update_failed: ") + written.errorMessage());
        co_return;
    }
    if (!self)
        co_return;
    recordHubChanges({category}, written.value().snapshots);
    runUnawaited<void>(pct::pushAndSettle(pct::portalLinkOf(deps), pct::PushKind::update, category,
                                          pct::sentRecord(written.value().recorded, category.id)),
                       pct::logFailure("push_failed"));
    auto reloading = reload();
    co_await guard(this, reloading);
    // Shown once the row is stored here and the list is refreshed. It says nothing about the
    // portal, whose push may still be running or be refused.
    if (self)
        notice(QString::fromUtf8(kPrintCategorySaved));
}

QCoro::Task<void> PrintCategoriesTabModel::confirmDelete(QString idArgument) {
    const QString id = idArgument;
    const QPointer<PrintCategoriesTabModel> self(this);
    if (!session() || !mayChange())
        co_return;
    // The question uses the stored name, not an unsaved one from the draft, so it names the
    // category as it really exists. An unknown id leaves the name empty.
    QString name;
    for (const PrintCategoryEntry& category : _categories)
        if (category.id == id)
            name = category.name;
    auto asking =
        articleConfirmDelete(_host, QStringLiteral("Verwijderen?"), printCategoryDeleteQuestion(name));
    const bool confirmed = co_await guard(this, asking);
    if (!confirmed || !self)
        co_return;
    auto deleting = deleteCategory(id);
    co_await deleting;
}

QCoro::Task<void> PrintCategoriesTabModel::deleteCategory(QString idArgument) {
    const QString id = idArgument;
    const QPointer<PrintCategoriesTabModel> self(this);
    PosShellSession* shell = session();
    if (!shell || !mayChange())
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    // Reads the row afresh instead of taking it from _categories, because a pull may have changed
    // it while the question was open.
    auto finding = asOutcome(
        deps.database.run([id](AppDatabase& d) { return PrintCategoryRepository(d).findById(id); }));
    TaskOutcome<std::optional<PrintCategoryEntry>> found = co_await guard(this, finding);
    // A row that cannot be found any more needs no deletion, so this ends without a notice.
    if (!found || !found.value() || !self)
        co_return;
    PrintCategoryEntry category = *found.value();
    category.updatedAt = shell->clock().nowUtc();
    // The row is marked and not removed. writePulled depends on that mark to keep the portal from
    // bringing the category back.
    category.deletedAt = category.updatedAt;
    auto writing = asOutcome(write({category}, PendingTabPush::Kind::deleted));
    TaskOutcome<Written> written = co_await guard(this, writing);
    if (!written) {
        vlog(QStringLiteral("print_categories.delete_failed: ") + written.errorMessage());
        co_return;
    }
    if (!self)
        co_return;
    recordHubChanges({category}, written.value().snapshots);
    // Skips the push for a category the portal never had; write() has already dropped its record.
    if (!written.value().unsent.contains(category.id))
        runUnawaited<void>(pct::pushAndSettle(pct::portalLinkOf(deps), pct::PushKind::remove, category,
                                              pct::sentRecord(written.value().recorded, category.id)),
                           pct::logFailure("push_failed"));
    auto reloading = reload();
    co_await reloading;
}

QCoro::Task<void> PrintCategoriesTabModel::moveUpAt(int index) {
    const QPointer<PrintCategoriesTabModel> self(this);
    PosShellSession* shell = session();
    // The first row has nothing above it, so index 0 is refused together with indexes outside the
    // list.
    if (!shell || index <= 0 || index >= int(_categories.size()) || !mayChange())
        co_return;
    PosShellDependencies& deps = shell->dependencies();
    const std::optional<std::vector<PrintCategoryEntry>> moved =
        printCategoriesMovedUp(_categories, index, shell->clock().nowUtc());
    if (!moved)
        co_return;
    // Every row returned by the move is stored and marked in one task, so the new order is never
    // half written.
    auto writing = asOutcome(write(*moved, PendingTabPush::Kind::updated));
    TaskOutcome<Written> written = co_await guard(this, writing);
    if (!written) {
        vlog(QStringLiteral("print_categories.move_failed: ") + written.errorMessage());
        co_return;
    }
    if (!self)
        co_return;
    recordHubChanges(*moved, written.value().snapshots);
    // Passes newlyPending and not all records, because an accepted reorder settles only the rows
    // that had nothing else waiting.
    runUnawaited<void>(
        pct::pushReorderAndSettle(pct::portalLinkOf(deps), *moved, written.value().newlyPending),
        pct::logFailure("push_failed"));
    // No reload is needed, as these are the very rows just written. Drafts follow their categories
    // to the new positions.
    show(*moved);
}

// --- create dialog ---

PrintCategoryCreateDialogModel::PrintCategoryCreateDialogModel(ArticleDialogEnvironment environment,
                                                               bool perGroep, bool showScreens,
                                                               std::map<QString, QString> roleLabels,
                                                               std::map<QString, QString> screenLabels,
                                                               QObject* parent)
    : ArticleDialogModel(std::move(environment), parent), _perGroep(perGroep), _showScreens(showScreens),
      _roleLabels(std::move(roleLabels)), _screenLabels(std::move(screenLabels)),
      _sort(QString::fromLatin1(kPrintCategorySortTapOrder)) {}

// canCreate applies the same test as accept(), so a name of spaces alone leaves the button off.
QVariantMap PrintCategoryCreateDialogModel::view() const {
    const auto choices = printCategorySortChoices();
    return {{QStringLiteral("name"), _name},
            {QStringLiteral("sortChoices"), articleChoiceList(choices)},
            {QStringLiteral("sortIndex"), articleChoiceIndex(choices, _sort)},
            {QStringLiteral("perGroep"), _perGroep},
            {QStringLiteral("showScreens"), _showScreens},
            {QStringLiteral("roleLabels"), pct::labelsMap(_roleLabels)},
            {QStringLiteral("screenLabels"), pct::labelsMap(_screenLabels)},
            {QStringLiteral("roleKeys"), _roleKeys},
            {QStringLiteral("screenKeys"), _screenKeys},
            {QStringLiteral("canCreate"), !_name.trimmed().isEmpty()}};
}

// Takes one field at a time by its key; an unknown key changes nothing and emits no signal.
void PrintCategoryCreateDialogModel::set(const QString& key, const QVariant& value) {
    if (key == QLatin1String("name"))
        _name = value.toString();
    else if (key == QLatin1String("sort"))
        _sort = printCategoryNormalizeSort(value.toString());
    else if (key == QLatin1String("roleKeys"))
        _roleKeys = value.toStringList();
    else if (key == QLatin1String("screenKeys"))
        _screenKeys = value.toStringList();
    else
        return;
    Q_EMIT changed();
}

void PrintCategoryCreateDialogModel::accept() {
    // Tested here as well, since accept can be invoked whatever the state of the button; the
    // dialog then stays open.
    if (_name.trimmed().isEmpty())
        return;
    // Set before finish(), which ends the dialog: openCreateDialog reads this flag next and would
    // otherwise take the result for a cancelled dialog.
    _accepted = true;
    finish();
}

} // namespace venquil
