#pragma once

// The bodies the register pushes to the portal for its reference sections: tax rates, revenue groups,
// print categories, payment methods, kiosk categories, floor tables and their sections, users, roles and
// the receipt configuration, as the JSON text sent. Each is a pure read of the register database, to be
// called inside one job; keys stand in the order the portal expects. A stored value that cannot be
// decoded raises.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;
class JsonWriter;

// A stored value of a pushed section that cannot be decoded (a role's permissions text that is no JSON).
class PushedSectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The row filters of every pushed body: rows in the order they were stored, so a body is the same for the
// same file.
inline constexpr const char* kPushedNotDeleted = "WHERE deleted_at IS NULL ORDER BY rowid";
inline constexpr const char* kPushedAll = "ORDER BY rowid";

// Writes the texts as a JSON list.
void writePushedTextList(JsonWriter& writer, const QStringList& texts);

// "#rrggbb" of the low 24 bits of an ARGB colour (alpha dropped), lower case; none for none.
std::optional<QString> argbToHex(std::optional<qint64> argb);

// {"items": [...]} of the rows that are not deleted.
QByteArray pushedTaxRatesBody(AppDatabase& database);
QByteArray pushedRevenueGroupsBody(AppDatabase& database);
QByteArray pushedPrintCategoriesBody(AppDatabase& database);
QByteArray pushedPaymentMethodsBody(AppDatabase& database);
QByteArray pushedTablesBody(AppDatabase& database);
QByteArray pushedTableSectionsBody(AppDatabase& database);
// {"items": [...]} of every user: empty login code and PIN as null, an empty role as "cashier".
QByteArray pushedUsersBody(AppDatabase& database);
// {"roles": [...]} of every role, its permissions as a list of texts; raises PushedSectionError when a
// stored permissions text is no JSON or no list.
QByteArray pushedRolesBody(AppDatabase& database);
// {"categories": [...], "links": [...]} of every kiosk category and kiosk product row.
QByteArray pushedKioskCategoriesBody(AppDatabase& database);
// {"headerLinesJson", "footerLinesJson"}: the location's lines as JSON list texts, null when it has none.
QByteArray pushedReceiptConfigBody(AppDatabase& database, const QString& locationId, const QString& tenantId);

} // namespace venquil
