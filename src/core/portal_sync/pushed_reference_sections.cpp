#include "core/portal_sync/pushed_reference_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/json/peer_json.h"
#include "core/printing/printer_role_keys.h"
#include "core/repositories/device/local_receipt_config_repository.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace pushed_sections_detail {

Json textOrNullWhenEmpty(const QString& text) {
    return text.isEmpty() ? Json(nullptr) : Json(text);
}

template <typename Row, typename Item>
Json itemsOf(const std::vector<Row>& rows, Item item, const char* key = "items") {
    Json items = Json::array();
    for (const Row& row : rows)
        items.push_back(item(row));
    Json body = Json::object();
    body[key] = std::move(items);
    return body;
}

// The stored permissions of a role as texts: [] for an empty text or JSON null; raises for anything that
// is no list.
Json rolePermissions(const QString& stored) {
    Json list = Json::array();
    if (stored.trimmed().isEmpty())
        return list;
    PeerJsonError error{};
    const Json decoded = parsePeerJson(stored, &error);
    if (error != PeerJsonError{})
        throw PushedSectionError("roles: permissions are no JSON (" + peerJsonErrorText(error).toStdString() +
                                 ")");
    if (decoded.is_null())
        return list;
    if (!decoded.is_array())
        throw PushedSectionError("roles: permissions are no list");
    for (const Json& element : decoded)
        list.push_back(element.is_string() ? element : Json(element.dump()));
    return list;
}

std::optional<QString> pushedLinesJson(const QStringList& lines) {
    if (lines.isEmpty())
        return std::nullopt;
    return jsonText(pushedTextList(lines));
}

} // namespace pushed_sections_detail

using namespace pushed_sections_detail;

Json pushedTextList(const QStringList& texts) {
    Json list = Json::array();
    for (const QString& text : texts)
        list.push_back(text);
    return list;
}

std::optional<QString> argbToHex(std::optional<qint64> argb) {
    if (!argb)
        return std::nullopt;
    const quint32 rgb = static_cast<quint32>(*argb) & 0xFFFFFFu;
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

Json pushedTaxRatesBody(AppDatabase& database) {
    return itemsOf(schema::taxRatesTable().select(database.connection(), kPushedNotDeleted),
                   [](const schema::TaxRate& rate) {
                       Json item = Json::object();
                       item["id"] = rate.id;
                       item["name"] = rate.name;
                       item["rateBps"] = rate.rateBps;
                       item["priceIncludesTax"] = rate.priceIncludesTax;
                       item["isActive"] = rate.isActive;
                       return item;
                   });
}

Json pushedRevenueGroupsBody(AppDatabase& database) {
    return itemsOf(schema::revenueGroupsTable().select(database.connection(), kPushedNotDeleted),
                   [](const schema::RevenueGroup& group) {
                       Json item = Json::object();
                       item["id"] = group.id;
                       item["name"] = group.name;
                       item["tabColorHex"] = jsonOrNull(argbToHex(group.tabColorArgb));
                       item["sortOrder"] = group.sortOrder;
                       item["isActive"] = group.isActive;
                       return item;
                   });
}

Json pushedPrintCategoriesBody(AppDatabase& database) {
    return itemsOf(schema::printCategoriesTable().select(database.connection(), kPushedNotDeleted),
                   [](const schema::PrintCategory& category) {
                       Json item = Json::object();
                       item["id"] = category.id;
                       item["name"] = category.name;
                       item["sortOrder"] = category.sortOrder;
                       item["printEnabled"] = category.printEnabled;
                       item["withinCategorySort"] = category.withinCategorySort;
                       item["printerRoleKeys"] =
                           pushedTextList(coercePrinterRoleKeys(category.printerRoleKeysJson));
                       item["kdsScreenKeys"] =
                           pushedTextList(coercePrinterRoleKeys(category.kdsScreenKeysJson));
                       return item;
                   });
}

Json pushedPaymentMethodsBody(AppDatabase& database) {
    return itemsOf(schema::paymentMethodsTable().select(database.connection(), kPushedNotDeleted),
                   [](const schema::PaymentMethod& method) {
                       Json item = Json::object();
                       item["id"] = method.id;
                       item["name"] = method.name;
                       item["behavior"] = method.behavior;
                       item["isActive"] = method.isActive;
                       item["isBuiltIn"] = method.isBuiltIn;
                       item["allowNegative"] = method.allowNegative;
                       item["drawerLabel"] = jsonOrNull(method.drawerLabel);
                       item["changeDrawerPaymentMethodId"] = jsonOrNull(method.changeDrawerPaymentMethodId);
                       item["receiptDrawerPaymentMethodId"] = jsonOrNull(method.receiptDrawerPaymentMethodId);
                       item["isQuickCheckout"] = method.isQuickCheckout;
                       item["opensCashDrawer"] = method.opensCashDrawer;
                       item["roundsToFiveCents"] = method.roundsToFiveCents;
                       return item;
                   });
}

Json pushedTablesBody(AppDatabase& database) {
    return itemsOf(schema::floorTablesTable().select(database.connection(), kPushedNotDeleted),
                   [](const schema::FloorTable& table) {
                       Json item = Json::object();
                       item["id"] = table.id;
                       item["number"] = table.name;
                       item["name"] = jsonOrNull(table.label);
                       item["seats"] = jsonOrNull(table.capacity);
                       item["sortOrder"] = table.sortOrder;
                       item["isActive"] = table.isActive;
                       item["locationId"] = table.locationId;
                       return item;
                   });
}

Json pushedTableSectionsBody(AppDatabase& database) {
    return itemsOf(schema::floorTableSectionsTable().select(database.connection(), kPushedNotDeleted),
                   [](const schema::FloorTableSection& section) {
                       Json item = Json::object();
                       item["id"] = section.id;
                       item["name"] = section.name;
                       item["isDefault"] = section.isDefault;
                       item["sortOrder"] = section.sortOrder;
                       item["isActive"] = section.isActive;
                       return item;
                   });
}

Json pushedUsersBody(AppDatabase& database) {
    return itemsOf(schema::localUsersTable().select(database.connection(), kPushedAll),
                   [](const schema::LocalUser& user) {
                       Json item = Json::object();
                       item["id"] = user.id;
                       item["displayName"] = user.displayName;
                       item["loginCode"] = textOrNullWhenEmpty(user.loginCode);
                       item["pinCode"] = textOrNullWhenEmpty(user.pinCode);
                       item["role"] = user.role.isEmpty() ? QStringLiteral("cashier") : user.role;
                       item["permissionsJson"] = textOrNullWhenEmpty(user.permissionsJson);
                       item["locationId"] = jsonOrNull(user.locationId);
                       item["isActive"] = user.isActive;
                       return item;
                   });
}

Json pushedRolesBody(AppDatabase& database) {
    return itemsOf(
        schema::localPosRolesTable().select(database.connection(), kPushedAll),
        [](const schema::LocalPosRole& role) {
            Json item = Json::object();
            item["id"] = role.id;
            item["name"] = role.name;
            item["description"] = jsonOrNull(role.description);
            item["permissionsJson"] = rolePermissions(role.permissionsJson);
            item["isActive"] = role.isActive;
            item["isBuiltin"] = role.isBuiltin;
            item["sortOrder"] = role.sortOrder;
            return item;
        },
        "roles");
}

Json pushedKioskCategoriesBody(AppDatabase& database) {
    auto& connection = database.connection();
    Json body = itemsOf(
        schema::kioskScreenCategoriesTable().select(connection, kPushedAll),
        [](const schema::KioskScreenCategory& category) {
            Json item = Json::object();
            item["id"] = category.id;
            item["name"] = category.name;
            item["sortOrder"] = category.sortOrder;
            item["isActive"] = category.isActive;
            item["locationId"] = jsonOrNull(category.locationId);
            return item;
        },
        "categories");
    body["links"] = itemsOf(schema::kioskScreenProductsTable().select(connection, kPushedAll),
                            [](const schema::KioskScreenProduct& link) {
                                Json item = Json::object();
                                item["categoryId"] = link.kioskCategoryId;
                                item["productId"] = link.productId;
                                item["sortOrder"] = link.sortOrder;
                                return item;
                            })["items"];
    return body;
}

Json pushedReceiptConfigBody(AppDatabase& database, const QString& locationId, const QString& tenantId) {
    const ReceiptConfig config = ReceiptConfigRepository(database, QString()).load(locationId, tenantId);
    Json body = Json::object();
    body["headerLinesJson"] = jsonOrNull(pushedLinesJson(config.headerLines));
    body["footerLinesJson"] = jsonOrNull(pushedLinesJson(config.footerLines));
    return body;
}

} // namespace venquil
