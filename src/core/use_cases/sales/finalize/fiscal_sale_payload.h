#pragma once

// The payload of a sale's "sale_finalized" fiscal journal entry. The journal hashes its JSON text, so the
// keys, their order and the way each value is written are fixed: the same sale always gives the same text.

#include "core/json/qt_json.h"
#include "core/use_cases/sales/finalize/sale_document_values.h"

namespace venquil {

inline constexpr int fiscalSaleJournalFormat = 2;

Json buildFiscalSalePayload(const SaleDocumentInput& sale);

} // namespace venquil
