/*
 * Works out what a user may do, in two steps: from role key to a set of permission codes, then
 * from codes to flags. resolveSettings() picks the key, resolvePermissionCodes() reads the role's
 * row or chooses a fallback set, and codesToSettings() maps the result. The role is read again on
 * each call, so a changed row counts from the next call on. Parsing and encoding of the stored
 * code list sit here too, so both directions share one format.
 */
#include "core/settings/local_role_permission_resolver.h"

#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/repositories/device/local_pos_role_repository.h"
#include "core/settings/builtin_roles.h"
#include "core/settings/venquil_settings_sources.h"

namespace venquil {

namespace {

std::set<QString> toSet(const QStringList& codes) {
    return {codes.begin(), codes.end()};
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

std::set<QString> LocalRolePermissionResolver::builtinCodesFallback(const QString& roleKey) {
    return toSet(BuiltinRoles::fallbackCodes(roleKey));
}

std::set<QString> LocalRolePermissionResolver::basicCashierCodes() {
    return toSet(BuiltinRoles::basicCashierCodes());
}

PermissionSettings LocalRolePermissionResolver::resolveSettings(const VenquilUserContext& context) {
    if (context.role == VenquilUserRole::admin || context.isSystemOwner)
        return PermissionSettings::full();
    // A given role key wins over the role itself: a manager with key "bar" gets the codes of row
    // "bar". A key of blanks counts as not given.
    QString key = context.roleKey ? context.roleKey->trimmed() : QString();
    if (key.isEmpty())
        key =
            context.role == VenquilUserRole::manager ? QStringLiteral("manager") : QStringLiteral("cashier");
    return codesToSettings(resolvePermissionCodes(key));
}

// The key is looked up as it stands; resolveSettings() has trimmed it before coming here.
std::set<QString> LocalRolePermissionResolver::resolvePermissionCodes(const QString& roleKey) {
    try {
        const auto role = LocalPosRoleRepository(_database).findById(roleKey);
        if (!role)
            return builtinCodesFallback(roleKey);
        if (!role->isActive)
            return basicCashierCodes();
        // An empty array parses successfully to an empty set. A role stored with [] therefore has
        // no rights at all, which differs from unreadable text, where the basic cashier set
        // applies.
        if (auto codes = parsePermissions(role->permissionsJson))
            return std::move(*codes);
        vlog(QStringLiteral("[LocalRolePermissionResolver] Corrupt permissions_json for role ") +
             quoted(roleKey) + QStringLiteral("; using basic cashier set."));
        return basicCashierCodes();
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[LocalRolePermissionResolver] DB error for role ") + quoted(roleKey) +
             QStringLiteral(": ") + QString::fromUtf8(error.what()));
        return basicCashierCodes();
    }
}

// A missing name is not worth a failure to the caller, so even exceptions outside std::exception
// end as "no name".
std::optional<QString> LocalRolePermissionResolver::rolNaam(const QString& roleKey) {
    try {
        const auto role = LocalPosRoleRepository(_database).findById(roleKey);
        if (!role)
            return std::nullopt;
        const QString name = role->name.trimmed();
        if (name.isEmpty())
            return std::nullopt;
        return name;
    } catch (...) {
        return std::nullopt;
    }
}

// All or nothing: ["sales.all", 5] gives no value rather than the one readable code, so a damaged
// list is never applied in part. Repeated codes collapse in the set.
std::optional<std::set<QString>> LocalRolePermissionResolver::parsePermissions(const QString& json) {
    const Json decoded = parsePeerJson(json);
    if (decoded.is_discarded() || !decoded.is_array())
        return std::nullopt;
    std::set<QString> codes;
    for (const auto& element : decoded) {
        if (!element.is_string())
            return std::nullopt;
        codes.insert(QString::fromStdString(element.get<std::string>()));
    }
    return codes;
}

QString LocalRolePermissionResolver::encodePermissions(const QStringList& codes) {
    Json list = Json::array();
    for (const QString& code : codes)
        list.push_back(code);
    return jsonText(list);
}

// Codes without a flag here are ignored, and a flag without its code stays false. The basic
// cashier codes "sales.basic" and "refunds.all" set just canSell and canRefund, the same result as
// PermissionSettings::basicCashier().
PermissionSettings LocalRolePermissionResolver::codesToSettings(const std::set<QString>& codes) {
    const auto has = [&codes](const char* code) { return codes.count(QString::fromLatin1(code)) > 0; };
    const bool products = has("products.manage");
    PermissionSettings p;
    p.canChangeSettings = has("settings.manage");
    p.canManageSettings = has("settings.manage");
    // Either sales code is enough; the flags no longer show which of the two the role had.
    p.canSell = has("sales.all") || has("sales.basic");
    p.canOpenReports = has("reports.view");
    p.canRunXReport = has("reports.x_report");
    p.canRunZReport = has("reports.z_report");
    p.canManageProducts = products;
    p.canManageUsers = has("users.manage");
    p.canManageDevices = has("devices.manage");
    p.canManageCashDrawer = has("cash_drawer.manage");
    p.canApplyDiscount = has("discount.apply");
    p.canSalesBreakage = has("sales.breakage");
    p.canSalesRepresentation = has("sales.representation");
    p.canSalesOwnUse = has("sales.own_use");
    p.canOpenCashDrawer = has("cash_drawer.open");
    // "products.manage" includes the eight finer product rights from here to the price levels. It
    // does not work the other way: "products.manage_articles" alone leaves canManageProducts
    // false.
    p.canManageArticles = products || has("products.manage_articles");
    p.canManageGroups = products || has("products.manage_groups");
    p.canManageCondiments = products || has("products.manage_condiments");
    p.canManagePopup = products || has("products.manage_popup");
    p.canManagePrintCategories = products || has("products.manage_print_categories");
    p.canManageScreenLayout = products || has("products.manage_screen_layout");
    p.canManageTax = products || has("products.manage_vat");
    p.canManagePriceLevels = products || has("products.manage_price_levels");
    p.canSwitchPriceList = has("sales.switch_price_list");
    // Comes from its own code alone. PermissionSettings::full() leaves this flag off, so a stored
    // role can hold a right that the full set lacks.
    p.canCorrectReceipt = has("sales.correct_receipt");
    p.canRefund = has("refunds.all");
    p.canReportStock = has("stock.report");
    return p;
}

} // namespace venquil
