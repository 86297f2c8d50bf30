#pragma once

// The split-bill sheet's answer: which parts of which order lines, and what to do with them.

#include "core/use_cases/sales/split_order_lines_command.h"

#include <QList>
#include <QString>

namespace venquil {

struct PosSplitResult {
    QList<SplitLineSelection> selections;
    // "nieuwe_rekening", "afrekenen" or "verhuizen".
    QString mode;
};

} // namespace venquil
