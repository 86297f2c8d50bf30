#pragma once

// The state machine of a kitchen line, and the rules that derive an order's and a course's status from its
// lines. Pure functions: each takes a line and the time of the change (the new `updatedAt`) and returns a
// new line. Callers check acceptance (the `can…` functions) before they apply a transition.

#include "core/domain/kitchen/kitchen_order.h"

#include <vector>

namespace venquil {

class KitchenTransitions {
public:
    static KitchenLine startLine(const KitchenLine& line, const QDateTime& now);
    static KitchenLine holdLine(const KitchenLine& line, const QDateTime& now);
    static KitchenLine resumeLine(const KitchenLine& line, const QDateTime& now);
    static KitchenLine readyLine(const KitchenLine& line, const QDateTime& now);
    static KitchenLine stageLine(const KitchenLine& line, const QDateTime& now);
    static KitchenLine serveLine(const KitchenLine& line, const QDateTime& now);
    static KitchenLine cancelLine(const KitchenLine& line, const QDateTime& now);
    // One step back; a line that cannot be reverted comes back unchanged.
    static KitchenLine revertLine(const KitchenLine& line, const QDateTime& now);
    static KitchenLine setPreparedQuantity(const KitchenLine& line, int prepared, const QDateTime& now);

    // Acceptance of the commands in the line's present state.
    static bool canStartLine(const KitchenLine& line);
    static bool canHoldLine(const KitchenLine& line);
    static bool canResumeLine(const KitchenLine& line);
    static bool canReadyLine(const KitchenLine& line);
    static bool canStageLine(const KitchenLine& line);
    static bool canServeLine(const KitchenLine& line);
    static bool canRevertLine(const KitchenLine& line);
    static bool canCancelLine(const KitchenLine& line);
    static bool canSetPreparedQuantity(const KitchenLine& line);

    // At least one active line, and every active line staged or served.
    static bool isFullyStaged(const std::vector<KitchenLine>& lines);
    static KitchenOrderStatus deriveOrderStatus(const std::vector<KitchenLine>& lines);
    static KitchenCourse deriveCourseStatus(const KitchenCourse& course,
                                            const std::vector<KitchenLine>& lines);
};

} // namespace venquil
