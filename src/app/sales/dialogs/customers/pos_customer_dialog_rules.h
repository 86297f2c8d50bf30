#pragma once

// The rules of the customer picker and editor of the sales page: what the picker's search text matches,
// the row texts, the empty-list texts, the editor's title and the fields it saves (left empty: kept;
// emptied by the operator: cleared), and the Dutch text of a refused save. Pure functions.

#include "app/sales/page/pos_side_dialog_hooks.h"
#include "core/domain/sales/customer_entry.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

// The lower-case text the search looks in: display name, company, city and record number (also 0), each
// separated by a space.
QString posCustomerSearchText(const CustomerEntry& customer);
// The customers, in the given order, whose search text contains the trimmed, lower-case query; all of them
// for an empty query.
std::vector<CustomerEntry> posCustomerFilter(const std::vector<CustomerEntry>& customers,
                                             const QString& query);
// The row's second line: "#12" (only above 0), the company and the city, the non-empty ones joined by " · ".
QString posCustomerRowSubtitle(const CustomerEntry& customer);
// The picker's text when no row shows.
QString posCustomerPickerEmptyText(bool noCustomersAtAll);
// "Klant wijzigen — " and the display name.
QString posCustomerEditorTitle(const CustomerEntry& customer);

// The trimmed text, or none when it is empty.
std::optional<QString> posCustomerTrimOrNull(const QString& text);
// The editor's save: per field the trimmed text; a field that is empty now is cleared (an empty text) when
// the customer had a value there, and kept (none) otherwise. `typed` holds the ten texts as shown.
PosCustomerEdit posCustomerEditFrom(const CustomerEntry& stored, const PosCustomerEdit& typed);

// A refused save as the operator reads it, from the refusal's code and message.
QString posCustomerSaveRefusalText(const QString& code, const QString& message);
// A save that failed outright.
QString posCustomerSaveFailedText();

} // namespace venquil
