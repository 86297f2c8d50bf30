/*
 * Turns widths, counts and cell texts into layout choices and sizes. The functions keep no state,
 * so the same input gives the same layout and calls need no order. Larger answers build on smaller
 * ones: the dialog width on the inset, the toolbar on its one-row test, the choice list on its
 * segment width. The title index feeds both card texts, so the title column is left out of the
 * subtitle.
 */
#include "app/backoffice/admin/venquil_admin_layout.h"

#include <algorithm>
#include <cmath>

namespace venquil {

namespace {
// Shared by the page layout and the dialog inset; a change moves both.
constexpr double kWideFrom = 700;
constexpr double kMinDialogWidth = 240;
constexpr double kDialogExtra = 48;
} // namespace

bool venquilAdminIsWide(double width) {
    return width >= kWideFrom;
}

VenquilAdminDialogInset venquilAdminDialogInset(double windowWidth) {
    const double side = windowWidth >= kWideFrom ? 40 : 16;
    return {side, 24, side, 24};
}

// The minimum applies only when the preferred width does not fit. With 560 preferred, a window of
// 700 gives 700 - 80 - 48 = 572, so 560; a window of 300 leaves 220, so 240.
double venquilAdminDialogWidth(double windowWidth, double preferredWidth) {
    const VenquilAdminDialogInset inset = venquilAdminDialogInset(windowWidth);
    const double available = windowWidth - inset.left - inset.right - kDialogExtra;
    if (preferredWidth <= available)
        return preferredWidth;
    return std::max(available, kMinDialogWidth);
}

bool venquilAdminTabsVertical(double width) {
    return width <= 260;
}

double venquilAdminTabStripViewWidth(double width, int chipCount) {
    const double step = kVenquilAdminTabChipWidth + kVenquilAdminTabChipGap;
    const double row = chipCount * step - kVenquilAdminTabChipGap;
    if (chipCount <= 0 || row <= width)
        return width;
    // The last chip has no gap after it, so one gap is added before dividing: a width of 460 gives
    // 468 / 156 = 3 chips, 459 gives 2 and a view of 304.
    const int whole = std::max(1, static_cast<int>(std::floor((width + kVenquilAdminTabChipGap) / step)));
    return whole * step - kVenquilAdminTabChipGap;
}

double venquilAdminTabStripRestingX(double contentX, double viewWidth, int chipCount) {
    const double step = kVenquilAdminTabChipWidth + kVenquilAdminTabChipGap;
    // Never negative, which std::clamp needs as its upper bound. Five chips in a view of 460
    // scroll at most 772 - 460 = 312; a contentX of 200 rests at 156.
    const double most = std::max(0.0, chipCount * step - kVenquilAdminTabChipGap - viewWidth);
    return std::clamp(std::round(contentX / step) * step, 0.0, most);
}

bool venquilAdminToolbarOneRow(double width) {
    return width >= 640;
}

VenquilAdminToolbarLayout venquilAdminToolbarLayout(double width, double primaryWidth, double filterWidth) {
    constexpr double row = 48;
    constexpr double rowGap = 8;
    constexpr double gap = 12;
    constexpr double search = 220;
    constexpr double leastSearch = 160;
    constexpr double filter = 40;
    VenquilAdminToolbarLayout layout;
    layout.oneRow = venquilAdminToolbarOneRow(width);
    if (!layout.oneRow) {
        layout.searchWidth = width;
        layout.searchY = row + rowGap;
        layout.height = 2 * (row + rowGap) + filter;
        return layout;
    }
    // At width 700 with a filter of 150, a button of 200 leaves 326, so the field gets 220. A
    // button of 400 leaves 126 and wraps: field 538, searchY 56, height 104.
    const double besideButton = width - primaryWidth - gap - gap - filterWidth;
    layout.wrapped = besideButton < leastSearch;
    layout.searchWidth =
        layout.wrapped ? std::max(leastSearch, width - gap - filterWidth) : std::min(search, besideButton);
    layout.searchY = layout.wrapped ? row + rowGap : 0;
    layout.height = layout.searchY + row;
    return layout;
}

std::optional<QString> venquilAdminSearchFieldReplacement(const QString& previousQuery,
                                                          const QString& newQuery, const QString& fieldText) {
    if (newQuery == previousQuery || newQuery == fieldText)
        return std::nullopt;
    return newQuery;
}

double venquilAdminKeuzeSegmentWidth(int optionCount, bool wideOptions) {
    return optionCount * (wideOptions ? 150.0 : 70.0);
}

bool venquilAdminKeuzeUsesSegments(double width, int optionCount, bool wideOptions) {
    return width >= venquilAdminKeuzeSegmentWidth(optionCount, wideOptions);
}

bool venquilAdminTableUsesTable(double width, int columnCount) {
    return width >= 90.0 * columnCount;
}

int venquilAdminTableTitleIndex(const QList<int>& flexes) {
    int best = -1;
    for (int i = 0; i < flexes.size(); ++i) {
        if (best < 0 || flexes[i] > flexes[best])
            best = i;
    }
    return best;
}

QString venquilAdminCardTitle(const QString& rowId, const QStringList& cells, int titleIndex) {
    if (titleIndex >= 0 && titleIndex < cells.size() && !cells[titleIndex].isEmpty())
        return cells[titleIndex];
    return rowId;
}

QString venquilAdminCardSubtitle(const QStringList& labels, const QStringList& cells, int titleIndex) {
    QStringList parts;
    const qsizetype count = std::min(labels.size(), cells.size());
    for (qsizetype i = 0; i < count; ++i) {
        // Skipped even when its cell is empty and the card title fell back to the row id; an index
        // of -1 skips nothing.
        if (i == titleIndex)
            continue;
        const QString cell = cells[i].trimmed();
        if (cell.isEmpty() || cell == QStringLiteral("-") || cell == QStringLiteral("\u2014"))
            continue;
        parts.append(labels[i] + QStringLiteral(": ") + cell);
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace venquil
