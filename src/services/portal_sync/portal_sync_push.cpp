// The push side of the portal sync: the fourteen section routines, each reading its section in one
// database job and posting it whole, and the pending set of sections whose local change the portal has
// not accepted yet (a 2xx removes a section; step 2 of the cycle sends every section still listed).

#include "core/database/app_database.h"
#include "core/portal_sync/pushed_catalogue_sections.h"
#include "core/portal_sync/pushed_reference_sections.h"
#include "core/runtime/owner_guard.h"
#include "services/customer_api/customer_api_client.h"
#include "services/portal_sync/portal_sync_service.h"
#include "services/runtime/task_outcome.h"

#include <QPointer>

#include <exception>

namespace venquil {

namespace portal_sync_push_detail {

// The sections whose local changes wait 2 seconds and need the portal's push permission; "tables" and
// "print_categories" are pushed by services of their own whatever that permission says.
bool isDebouncedSection(const QString& section) {
    return section != QLatin1String("tables") && section != QLatin1String("print_categories");
}

// The sections a retry may send, in the push order, with the kiosk categories (pushed only after a
// local change) last.
std::vector<QString> retryOrder() {
    std::vector<QString> order = PortalSyncService::pushOrder();
    order.push_back(QStringLiteral("kiosk_categories"));
    return order;
}

} // namespace portal_sync_push_detail

void PortalSyncService::_registerSectionPushes() {
    using Routine = QCoro::Task<bool> (PortalSyncService::*)();
    static const std::vector<std::pair<const char*, Routine>> routines = {
        {"tax_rates", &PortalSyncService::_syncTaxRates},
        {"revenue_groups", &PortalSyncService::_syncRevenueGroups},
        {"print_categories", &PortalSyncService::_syncPrintCategories},
        {"tables", &PortalSyncService::_syncTables},
        {"articles", &PortalSyncService::_syncArticles},
        {"modifier_links", &PortalSyncService::_syncModifierLinks},
        {"table_sections", &PortalSyncService::_syncTableSections},
        {"users", &PortalSyncService::_syncUsers},
        {"screen_categories", &PortalSyncService::_syncScreenCategories},
        {"prompts", &PortalSyncService::_syncPrompts},
        {"roles", &PortalSyncService::_syncRoles},
        {"receipt_config", &PortalSyncService::_syncReceiptConfig},
        {"payment_methods", &PortalSyncService::_syncPaymentMethods},
        {"kiosk_categories", &PortalSyncService::_syncKioskCategories},
    };
    for (const auto& [section, routine] : routines)
        registerSectionPush(QString::fromLatin1(section),
                            [this, routine = routine] { return (this->*routine)(); });
}

QCoro::Task<bool> PortalSyncService::_postSection(QString sectionArgument,
                                                  std::function<QByteArray(AppDatabase&)> readBody,
                                                  CustomerApiHeaders headersArgument) {
    const QString section = sectionArgument;
    const CustomerApiHeaders headers = headersArgument;
    const QPointer<PortalSyncService> self(this);
    // A database or decoding error raises from here: the routine fails without a request. The body is
    // written as the JSON text sent, on the database worker.
    auto reading = _database.run([readBody](AppDatabase& database) { return readBody(database); });
    const QByteArray body = co_await guard(this, reading);
    if (!self)
        co_return false;
    auto posting =
        _client->postJsonText(QString::fromLatin1(kImportPath) + exportPathName(section), body, headers);
    co_return co_await posting;
}

QCoro::Task<bool> PortalSyncService::_syncTaxRates() {
    auto pushing = _postSection(QStringLiteral("tax_rates"), &pushedTaxRatesBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncRevenueGroups() {
    auto pushing = _postSection(QStringLiteral("revenue_groups"), &pushedRevenueGroupsBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncPrintCategories() {
    auto pushing = _postSection(QStringLiteral("print_categories"), &pushedPrintCategoriesBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncTables() {
    auto pushing = _postSection(QStringLiteral("tables"), &pushedTablesBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncArticles() {
    auto pushing = _postSection(QStringLiteral("articles"), &pushedArticlesBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncModifierLinks() {
    auto pushing = _postSection(QStringLiteral("modifier_links"), &pushedModifierLinksBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncTableSections() {
    auto pushing = _postSection(QStringLiteral("table_sections"), &pushedTableSectionsBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncUsers() {
    auto pushing = _postSection(QStringLiteral("users"), &pushedUsersBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncScreenCategories() {
    auto pushing = _postSection(QStringLiteral("screen_categories"), &pushedScreenCategoriesBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncPrompts() {
    auto pushing = _postSection(QStringLiteral("prompts"), &pushedPromptsBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncRoles() {
    auto pushing = _postSection(QStringLiteral("roles"), &pushedRolesBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncReceiptConfig() {
    const QString locationId = _locationId;
    const QString tenantId = _tenantId;
    CustomerApiHeaders headers;
    headers.insert(QByteArrayLiteral("x-location-id"), locationId.toUtf8());
    auto pushing = _postSection(
        QStringLiteral("receipt_config"),
        [locationId, tenantId](AppDatabase& database) {
            return pushedReceiptConfigBody(database, locationId, tenantId);
        },
        headers);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncPaymentMethods() {
    auto pushing = _postSection(QStringLiteral("payment_methods"), &pushedPaymentMethodsBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_syncKioskCategories() {
    auto pushing = _postSection(QStringLiteral("kiosk_categories"), &pushedKioskCategoriesBody);
    co_return co_await pushing;
}

QCoro::Task<bool> PortalSyncService::_runSectionPush(QString sectionArgument) {
    const QString section = sectionArgument;
    const auto push = _pushes.find(section);
    if (push == _pushes.end())
        co_return false;
    const SectionPush routine = push->second;
    const quint64 serialBefore = _pendingChangeSerials[section];
    const QPointer<PortalSyncService> self(this);
    auto pushing = routine();
    const bool accepted = co_await guard(this, pushing);
    if (!self || !accepted)
        co_return accepted;
    // A change recorded while the push ran may be missing from what was sent: it stays pending.
    if (_pendingChangeSerials[section] == serialBefore) {
        auto removing = removePendingSectionPush(section);
        co_await guard(this, removing);
    }
    co_return true;
}

QCoro::Task<void> PortalSyncService::_pushStillPendingSections(std::set<QString> alreadyTriedArgument,
                                                               bool locationSettingsReceived) {
    const std::set<QString> alreadyTried = alreadyTriedArgument;
    const QPointer<PortalSyncService> self(this);
    auto reading = pendingSectionPushes();
    QStringList pending = co_await guard(this, reading);
    if (!self)
        co_return;
    if (locationSettingsReceived && !_masterdataPushEnabled) {
        const QStringList listed = pending;
        for (const QString& section : listed) {
            if (!portal_sync_push_detail::isDebouncedSection(section))
                continue;
            auto removing = removePendingSectionPush(section);
            co_await guard(this, removing);
            if (!self)
                co_return;
            pending.removeAll(section);
        }
    }
    for (const QString& section : portal_sync_push_detail::retryOrder()) {
        if (!pending.contains(section) || alreadyTried.count(section))
            continue;
        if (portal_sync_push_detail::isDebouncedSection(section) && !_masterdataPushEnabled)
            continue;
        // A failure leaves the section listed: the next cycle tries again.
        auto pushing = asOutcome<std::exception>(_runSectionPush(section));
        co_await guard(this, pushing);
        if (!self)
            co_return;
    }
}

} // namespace venquil
