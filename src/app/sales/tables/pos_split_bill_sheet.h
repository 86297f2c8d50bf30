#pragma once

// The split-bill sheet's answer: which parts of which order lines (in bill order), and what to do with them.

#include "core/use_cases/sales/tables/split_order_lines_command.h"

#include <QList>
#include <QString>

namespace venquil {

struct PosSplitResult {
    QList<SplitLineSelection> selections;
    // The action: "nieuwe_rekening" (a new bill of this table), "afrekenen" (pay this part now) or
    // "verhuizen" (move this part to a table).
    QString mode;
};

} // namespace venquil
