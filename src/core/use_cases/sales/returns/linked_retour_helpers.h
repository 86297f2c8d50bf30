#pragma once

// The rules of a return on a receipt that the return command and its callers share: the amounts of a
// returned line, the check against what the origin sold and earlier returns took back, and the payload of
// the return's "sale.finalized" cloud event. Everything but the sold-lines lookup is pure.

#include "core/commands/command_result.h"
#include "core/domain/sales/sale_entries.h"
#include "core/json/qt_json.h"
#include "core/use_cases/sales/finalize/receipt_number_choice.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace venquil {

class SalesRepository;

// Bounds of the numbers a return accepts, so that no sum of amounts can overflow. Larger values are refused.
inline constexpr qint64 linkedRetourMaxCents = 10'000'000'000; // 100 million euro
inline constexpr double linkedRetourMaxQuantity = 100'000.0;   // per line
inline constexpr qint64 linkedRetourMaxBasisPoints = 100'000;  // 1000 %

// The net amount of the line in the return: +lineNetTotalCents for a discount, -lineNetTotalCents otherwise.
qint64 linkedRetourNettoCents(const LinkedRetourLineInput& line);

// The gross amount of the line as sold: positive for articles, options and deposits, negative for discounts.
// The sum over a selection is the money to pay back.
qint64 linkedRetourBrutoCents(const LinkedRetourLineInput& line);

// The amounts of a return over its lines. VAT per line is -(gross + net); the total is minus the gross sum.
struct LinkedRetourTotals {
    qint64 subtotalCents = 0;
    qint64 taxCents = 0;
    qint64 totalCents = 0;     // the tip not included
    qint64 tipCents = 0;       // -|tip|
    qint64 paidTotalCents = 0; // total + tipCents: what is paid out

    bool operator==(const LinkedRetourTotals&) const = default;
};
LinkedRetourTotals linkedRetourTotals(const std::vector<LinkedRetourLineInput>& lines, qint64 tipCents);

// Checks the lines of a return in order against the origin's sold lines and the lines of earlier returns
// (whose source_order_line_id names the origin line). The first failing line decides:
// - "retour.invalid_line": a quantity that is not a finite non-zero number, or numbers out of range;
// - "retour.line_not_in_origin": the line is not one of the origin's lines;
// - "retour.exceeds_sold": more than is left to return (lines repeated in one return count together).
std::optional<ValidationIssue> controleerRetourRegels(const std::vector<LinkedRetourLineInput>& lines,
                                                      const std::vector<SaleLineEntry>& soldLines,
                                                      const std::vector<SaleLineEntry>& earlierReturnLines);

// The lines of every earlier return of the origin in the store, oldest return first.
std::vector<SaleLineEntry> eerdereRetourRegels(SalesRepository& sales, const QString& originSaleId);

// The over-return message for returning these lines of the origin, or none when they may be returned. The
// sold lines are `verkochtRegels` when given, else the origin's lines in the store; earlier returns come from
// the store.
std::optional<QString>
retourBovenVerkochtMelding(const QString& originSaleId, const std::vector<LinkedRetourLineInput>& lines,
                           SalesRepository& sales,
                           const std::optional<std::vector<SaleLineEntry>>& verkochtRegels = std::nullopt);

// A received origin (from the main register) and its sold lines hold only numbers in range: amounts within
// linkedRetourMaxCents, receipt numbers 1..hoogsteUitgegevenNummer, register numbers 1..999, quantities
// finite within linkedRetourMaxQuantity, rates 0..linkedRetourMaxBasisPoints.
bool isGeldigeOntvangenHerkomst(const SaleEntry& originSale, const std::vector<SaleLineEntry>& soldLines);

// The order id of the return: the command's, else the origin's; none when both are empty.
std::optional<QString> linkedRetourOrderId(const ExecuteLinkedRetourCommand& command,
                                           const SaleEntry& originSale);

// The "sale.finalized" version 2 payload of a return.
Json linkedRetourIngestPayload(const ExecuteLinkedRetourCommand& command, qint64 deviceNumber,
                               const Bonnummer& bonnummer, const SaleEntry& originSale,
                               const std::optional<QString>& providerReference, qint64 subtotalCents,
                               qint64 taxCents, qint64 totalCents);

// The provider's refund reference as JSON text ("provider", "merchantOrderId", "refundTransactionId"), only
// when a refund transaction id is given.
std::optional<QString> linkedRetourProviderReference(const ExecuteLinkedRetourCommand& command);

} // namespace venquil
