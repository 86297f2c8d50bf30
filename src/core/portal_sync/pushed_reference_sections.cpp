/*
 * Builds the JSON bodies for the register's reference data, such as tax rates, payment methods,
 * tables, users and roles. Most follow one path: a schema table yields the rows, itemsBody opens
 * the object and its list, and a lambda writes the fields of one row. The kiosk body needs two
 * lists in one object and calls writeItems itself, while the receipt body reads its lines through
 * a repository. writePushedTextList and argbToHex also serve the catalogue bodies. Role
 * permissions that cannot be read as a list raise PushedSectionError, and then no body is
 * returned.
 */
#include "core/portal_sync/pushed_reference_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/floor_tables.h"
#include "core/database/schema/menu_reference_tables.h"
#include "core/database/schema/menu_screen_tables.h"
#include "core/database/schema/users_tables.h"
#include "core/json/json_writer.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/printing/printer_role_keys.h"
#include "core/repositories/device/local_receipt_config_repository.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace pushed_sections_detail {

// For columns where an empty text means that nothing is set. Like the other value helpers it
// expects the key to be written already.
JsonWriter& textOrNullWhenEmpty(JsonWriter& writer, const QString& text) {
    return text.isEmpty() ? writer.null() : writer.value(text);
}

// {"<key>": [one object per row]}, each object's fields written by `item`.
template <typename Row, typename Item>
void writeItems(JsonWriter& writer, const char* key, const std::vector<Row>& rows, Item item) {
    // The caller must have an object open, since this adds one member to it. The braces of each
    // row are written here, so the callback writes fields only.
    writer.key(key).beginArray();
    for (const Row& row : rows) {
        writer.beginObject();
        item(writer, row);
        writer.endObject();
    }
    writer.endArray();
}

// For bodies that consist of one list: it owns the writer and wraps writeItems in the outer
// object. If a callback throws, the half-written text is dropped with the writer. No rows give an
// empty list under the key, not a missing key.
template <typename Row, typename Item>
QByteArray itemsBody(const std::vector<Row>& rows, Item item, const char* key = "items") {
    JsonWriter writer;
    writer.beginObject();
    writeItems(writer, key, rows, item);
    writer.endObject();
    return writer.take();
}

// The stored permissions of a role as a list of texts: [] for an empty text or JSON null; raises for
// anything that is no list. A text element stands as it is, any other as its JSON text.
void writeRolePermissions(JsonWriter& writer, const QString& stored) {
    writer.beginArray();
    // A text of blanks only counts as empty and skips the parser, which leaves the list empty.
    if (!stored.trimmed().isEmpty()) {
        PeerJsonError error{};
        const Json decoded = parsePeerJson(stored, &error);
        if (error != PeerJsonError{})
            throw PushedSectionError("roles: permissions are no JSON (" +
                                     peerJsonErrorText(error).toStdString() + ")");
        if (!decoded.is_null() && !decoded.is_array())
            throw PushedSectionError("roles: permissions are no list");
        // JSON null passes the test above and has no elements to iterate, so it also ends as [].
        for (const Json& element : decoded)
            writer.raw(QByteArray::fromStdString(element.is_string() ? element.dump()
                                                                     : Json(element.dump()).dump()));
    }
    // Strings are dumped once and other elements twice, because the second dump quotes the JSON
    // text of the first. The stored list ["a", 5] thus becomes ["a","5"].
    writer.endArray();
}

// The lines as the JSON text of a list, written as one text; null when there are none.
void writeLinesJson(JsonWriter& writer, const QStringList& lines) {
    if (lines.isEmpty()) {
        writer.null();
        return;
    }
    // The list is encoded twice on purpose of the field's form: first as JSON, then as a text
    // holding that JSON. Lines A and B become the text ["A","B"], whose inner quotes are escaped
    // in the body.
    JsonWriter list;
    writePushedTextList(list, lines);
    writer.utf8(list.text());
}

} // namespace pushed_sections_detail

using namespace pushed_sections_detail;

// An empty list is written as [], never as null; callers that want null decide so before they call
// this.
void writePushedTextList(JsonWriter& writer, const QStringList& texts) {
    writer.beginArray();
    for (const QString& text : texts)
        writer.value(text);
    writer.endArray();
}

std::optional<QString> argbToHex(std::optional<qint64> argb) {
    if (!argb)
        return std::nullopt;
    // The mask drops the alpha byte and keeps the lower 24 bits, so a negative stored number works
    // as well: -1 gives #ffffff.
    const quint32 rgb = static_cast<quint32>(*argb) & 0xFFFFFFu;
    // Six digits with leading zeros, in lower case: 0xFF00A0FF gives #00a0ff. Without the padding
    // it would be #a0ff, which is another colour notation.
    return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

// The rows are chosen by kPushedNotDeleted, while isActive travels as a field.
QByteArray pushedTaxRatesBody(AppDatabase& database) {
    return itemsBody(schema::taxRatesTable().select(database.connection(), kPushedNotDeleted),
                     [](JsonWriter& item, const schema::TaxRate& rate) {
                         item.field("id", rate.id)
                             .field("name", rate.name)
                             .field("rateBps", rate.rateBps)
                             .field("priceIncludesTax", rate.priceIncludesTax)
                             .field("isActive", rate.isActive);
                     });
}

// The colour is stored as a number and sent as hex text without its alpha; a group without a
// colour passes on an empty optional.
QByteArray pushedRevenueGroupsBody(AppDatabase& database) {
    return itemsBody(schema::revenueGroupsTable().select(database.connection(), kPushedNotDeleted),
                     [](JsonWriter& item, const schema::RevenueGroup& group) {
                         item.field("id", group.id)
                             .field("name", group.name)
                             .field("tabColorHex", argbToHex(group.tabColorArgb))
                             .field("sortOrder", group.sortOrder)
                             .field("isActive", group.isActive);
                     });
}

QByteArray pushedPrintCategoriesBody(AppDatabase& database) {
    return itemsBody(schema::printCategoriesTable().select(database.connection(), kPushedNotDeleted),
                     [](JsonWriter& item, const schema::PrintCategory& category) {
                         item.field("id", category.id)
                             .field("name", category.name)
                             .field("sortOrder", category.sortOrder)
                             .field("printEnabled", category.printEnabled)
                             .field("withinCategorySort", category.withinCategorySort);
                         // The two key lists are no plain fields: each stored text goes through
                         // coercePrinterRoleKeys, the same reading that the article routing uses,
                         // and is written as a list. Each key must be followed by its list before
                         // the next key.
                         item.key("printerRoleKeys");
                         writePushedTextList(item, coercePrinterRoleKeys(category.printerRoleKeysJson));
                         item.key("kdsScreenKeys");
                         writePushedTextList(item, coercePrinterRoleKeys(category.kdsScreenKeysJson));
                     });
}

// The two drawer fields carry ids of payment methods, not names, and are sent as stored without
// checking that those methods are in the list.
QByteArray pushedPaymentMethodsBody(AppDatabase& database) {
    return itemsBody(schema::paymentMethodsTable().select(database.connection(), kPushedNotDeleted),
                     [](JsonWriter& item, const schema::PaymentMethod& method) {
                         item.field("id", method.id)
                             .field("name", method.name)
                             .field("behavior", method.behavior)
                             .field("isActive", method.isActive)
                             .field("isBuiltIn", method.isBuiltIn)
                             .field("allowNegative", method.allowNegative)
                             .field("drawerLabel", method.drawerLabel)
                             .field("changeDrawerPaymentMethodId", method.changeDrawerPaymentMethodId)
                             .field("receiptDrawerPaymentMethodId", method.receiptDrawerPaymentMethodId)
                             .field("isQuickCheckout", method.isQuickCheckout)
                             .field("opensCashDrawer", method.opensCashDrawer)
                             .field("roundsToFiveCents", method.roundsToFiveCents);
                     });
}

QByteArray pushedTablesBody(AppDatabase& database) {
    return itemsBody(schema::floorTablesTable().select(database.connection(), kPushedNotDeleted),
                     [](JsonWriter& item, const schema::FloorTable& table) {
                         // The names shift here: the portal's "number" is the table's name column
                         // and its "name" is the label. Matching them by name would swap the two.
                         item.field("id", table.id)
                             .field("number", table.name)
                             .field("name", table.label)
                             .field("seats", table.capacity)
                             .field("sortOrder", table.sortOrder)
                             .field("isActive", table.isActive)
                             .field("locationId", table.locationId);
                     });
}

// Sections are sent without their tables, and the table items above carry no section id either.
QByteArray pushedTableSectionsBody(AppDatabase& database) {
    return itemsBody(schema::floorTableSectionsTable().select(database.connection(), kPushedNotDeleted),
                     [](JsonWriter& item, const schema::FloorTableSection& section) {
                         item.field("id", section.id)
                             .field("name", section.name)
                             .field("isDefault", section.isDefault)
                             .field("sortOrder", section.sortOrder)
                             .field("isActive", section.isActive);
                     });
}

QByteArray pushedUsersBody(AppDatabase& database) {
    return itemsBody(schema::localUsersTable().select(database.connection(), kPushedAll),
                     [](JsonWriter& item, const schema::LocalUser& user) {
                         item.field("id", user.id).field("displayName", user.displayName);
                         // An empty login code goes out as null, so the portal does not receive an
                         // empty text as if it were a code.
                         textOrNullWhenEmpty(item.key("loginCode"), user.loginCode);
                         // The register keeps no PIN, only its hash: that goes in the PIN's place, so the
                         // portal's copy comes back unchanged on the next pull.
                         textOrNullWhenEmpty(item.key("pinCode"), user.pinCode);
                         // A user without a stored role is sent as "cashier"; any other role goes
                         // out unchanged.
                         item.field("role", user.role.isEmpty() ? QStringLiteral("cashier") : user.role);
                         // Here the permissions stay one text as stored, whereas
                         // writeRolePermissions decodes those of a role into a list.
                         textOrNullWhenEmpty(item.key("permissionsJson"), user.permissionsJson);
                         item.field("locationId", user.locationId).field("isActive", user.isActive);
                     });
}

// The list stands under "roles" instead of the default "items". One role with unreadable
// permissions raises and stops the whole body, so the portal never gets a list with that role
// silently left out.
QByteArray pushedRolesBody(AppDatabase& database) {
    return itemsBody(
        schema::localPosRolesTable().select(database.connection(), kPushedAll),
        [](JsonWriter& item, const schema::LocalPosRole& role) {
            item.field("id", role.id).field("name", role.name).field("description", role.description);
            writeRolePermissions(item.key("permissionsJson"), role.permissionsJson);
            item.field("isActive", role.isActive)
                .field("isBuiltin", role.isBuiltin)
                .field("sortOrder", role.sortOrder);
        },
        "roles");
}

QByteArray pushedKioskCategoriesBody(AppDatabase& database) {
    auto& connection = database.connection();
    JsonWriter writer;
    writer.beginObject();
    // Both lists share one object, which itemsBody cannot do, so the object is opened and closed
    // here around two writeItems calls.
    writeItems(writer, "categories", schema::kioskScreenCategoriesTable().select(connection, kPushedAll),
               [](JsonWriter& item, const schema::KioskScreenCategory& category) {
                   item.field("id", category.id)
                       .field("name", category.name)
                       .field("sortOrder", category.sortOrder)
                       .field("isActive", category.isActive)
                       .field("locationId", category.locationId);
               });
    writeItems(writer, "links", schema::kioskScreenProductsTable().select(connection, kPushedAll),
               [](JsonWriter& item, const schema::KioskScreenProduct& link) {
                   // The link's kioskCategoryId is sent as "categoryId" and refers to the ids in
                   // the "categories" list above.
                   item.field("categoryId", link.kioskCategoryId)
                       .field("productId", link.productId)
                       .field("sortOrder", link.sortOrder);
               });
    writer.endObject();
    return writer.take();
}

QByteArray pushedReceiptConfigBody(AppDatabase& database, const QString& locationId,
                                   const QString& tenantId) {
    // The lines come from the configuration loaded for this location and tenant, not from a table
    // select as in the other bodies.
    const ReceiptConfig config = ReceiptConfigRepository(database, QString()).load(locationId, tenantId);
    JsonWriter writer;
    writer.beginObject();
    // Header and footer are independent: either one without lines is sent as null, and both keys
    // are present in any case.
    writeLinesJson(writer.key("headerLinesJson"), config.headerLines);
    writeLinesJson(writer.key("footerLinesJson"), config.footerLines);
    writer.endObject();
    return writer.take();
}

} // namespace venquil
