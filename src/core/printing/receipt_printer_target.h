#pragma once

// The print target of the receipt printer named in the stored print routing.

#include <QString>

#include <optional>

namespace venquil {

class PrintRoutingSettingsRepository;

// The receipt printer's target from the stored print routing; none without routing, without a receipt
// printer, or on any error (logged). Call inside a database job.
std::optional<QString> bonPrinterTargetId(PrintRoutingSettingsRepository& settings);

} // namespace venquil
