#pragma once

// Which lines of a finalized sale can be returned on that receipt, how a chosen product line takes its
// option, discount and deposit lines along, which payments of the sale count as booked, and when a sale is
// refused for a return on its receipt. Pure functions; the return sheet, the full-receipt correction and the
// cancellation of online orders build the return command's lines with them.

#include "core/domain/sales/sale_entries.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"

#include <QString>

#include <optional>
#include <vector>

namespace venquil {

// The return line made from one sale line: its product (its own id when it has none), name, quantity, unit
// price, |total|, rate (0 when absent), tax rate, revenue group and line ids, with the given marks.
LinkedRetourLineInput naarInput(const SaleLineEntry& saleLine, bool korting = false, bool statiegeld = false);

// A top-level "product" or "normal" line with a quantity above 0.
bool isRetourneerbareArtikelregel(const SaleLineEntry& saleLine);

// Per chosen line, in the given order: the line itself, then its direct children in the sale's line order
// that carry money (an option or deposit with quantity above 0 and a total other than 0, a discount with a
// unit price other than 0). Other children and deeper descendants stay behind.
std::vector<LinkedRetourLineInput> linkedRetourRegelsVoor(const std::vector<SaleLineEntry>& saleLines,
                                                          const std::vector<SaleLineEntry>& chosenLines);

// A payment of the sale with status "recorded" or "completed".
bool isGeboekteBetaling(const SalePaymentEntry& salePayment);

// The refusal shown instead of the lines for a table sale; none for any other sale.
std::optional<QString> retourOpBonBlokkade(const SaleEntry& sale);

} // namespace venquil
