/*
 * Turns print category entries into JSON bodies and hands them to the shared request object, which
 * does the sending. Each push builds its body first and then returns the request object's task
 * directly, so no push here awaits or handles an answer itself. The create body extends the update
 * body, so a field added to the update body also reaches creates. The entry's id is a body field
 * on create, while an update passes it as a separate argument.
 */
#include "services/portal_sync/print_category_portal_sync_service.h"

#include "core/environment/venquil_environment.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace print_category_portal_sync_detail {

// Starts from an explicit array because a default Json value is null: an entry without keys gives
// [], not null. Order and duplicates are kept.
Json textList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text);
    return list;
}

} // namespace print_category_portal_sync_detail

PrintCategoryPortalSyncService::PrintCategoryPortalSyncService(QString tenantId, QString locationId,
                                                               PendingSectionMark markPending)
    : PrintCategoryPortalSyncService(VenquilEnvironment::tryResolveCustomerApiBaseUrl(), std::move(tenantId),
                                     std::move(locationId), std::move(markPending)) {}

// Both constructors end here. The section name "print_categories" is what a push that is not
// accepted marks as pending, so it has to match the name the portal sync uses.
PrintCategoryPortalSyncService::PrintCategoryPortalSyncService(const std::optional<QString>& baseUrl,
                                                               QString tenantId, QString locationId,
                                                               PendingSectionMark markPending)
    : _requests(baseUrl, std::move(tenantId), std::move(locationId), QStringLiteral("print_categories"),
                QString::fromLatin1(kPrintCategoriesPath), std::move(markPending)) {}

Json PrintCategoryPortalSyncService::updateBody(const PrintCategoryEntry& category) {
    using print_category_portal_sync_detail::textList;
    Json body = Json::object();
    body["name"] = category.name;
    body["sortOrder"] = category.sortOrder;
    body["printEnabled"] = category.printEnabled;
    body["withinCategorySort"] = category.withinCategorySort;
    body["printerRoleKeys"] = textList(category.printerRoleKeys);
    body["kdsScreenKeys"] = textList(category.kdsScreenKeys);
    return body;
}

// Not static, unlike the other two bodies, because it may need the location of the request object.
Json PrintCategoryPortalSyncService::createBody(const PrintCategoryEntry& category) const {
    Json body = Json::object();
    body["id"] = category.id;
    // Kept in a named local because items() refers to the object it iterates; called on a
    // temporary, it could outlive the Json it walks.
    const Json fields = updateBody(category);
    for (const auto& [key, value] : fields.items())
        body[key] = value;
    // The fallback applies when the category has no location at all; a location that is present
    // but empty is sent as it is.
    body["locationId"] = category.locationId.value_or(_requests.locationId());
    return body;
}

// Position in the list decides the order and the entries' own sortOrder is not read: ids "b", "a"
// with sort orders 7 and 3 still go out as "b", "a".
Json PrintCategoryPortalSyncService::reorderBody(const std::vector<PrintCategoryEntry>& categories) {
    QStringList ids;
    for (const PrintCategoryEntry& item : categories)
        ids << item.id;
    return PortalDirectRequests::reorderBody(ids);
}

QCoro::Task<std::vector<Json>> PrintCategoryPortalSyncService::fetchFromPortal() {
    return _requests.fetch(QStringLiteral("categories"));
}

QCoro::Task<void> PrintCategoryPortalSyncService::pushCreate(PrintCategoryEntry category) {
    return _requests.create(createBody(category));
}

QCoro::Task<void> PrintCategoryPortalSyncService::pushUpdate(PrintCategoryEntry category) {
    return _requests.update(category.id, updateBody(category));
}

QCoro::Task<void> PrintCategoryPortalSyncService::pushDelete(QString categoryId) {
    return _requests.remove(categoryId);
}

QCoro::Task<void> PrintCategoryPortalSyncService::pushReorder(std::vector<PrintCategoryEntry> categories) {
    return _requests.put(QStringLiteral("reorder"), reorderBody(categories));
}

} // namespace venquil
