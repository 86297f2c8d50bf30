#pragma once

// The measures and choices of the back-office building blocks, as plain functions of the width they are
// given: page scaffold and master-detail (700), tab bar (260), toolbar (640), choice list (70 or 150 per
// option), list table (90 per column). Only the dialog inset and width look at the whole window.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

// Page scaffold and master-detail: the wide layout from 700 on.
bool venquilAdminIsWide(double width);

// The outer inset of a back-office dialog: 40 left and right from a window of 700 on, else 16; 24 top and
// bottom.
struct VenquilAdminDialogInset {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    bool operator==(const VenquilAdminDialogInset&) const = default;
};
VenquilAdminDialogInset venquilAdminDialogInset(double windowWidth);

// The content width of a back-office dialog: the preferred width when it fits in the window less the inset
// and 48, else what fits, but never under 240.
double venquilAdminDialogWidth(double windowWidth, double preferredWidth);

// Tab bar: vertical at 260 or less, horizontal chips above.
bool venquilAdminTabsVertical(double width);
// The horizontal tab bar's chips: 148 wide, 8 apart.
constexpr double kVenquilAdminTabChipWidth = 148;
constexpr double kVenquilAdminTabChipGap = 8;
// The width of the horizontal tab bar's view: all of it when the chips fit, else as many whole chips as fit
// (at least one), so that the row never ends in a cut chip; what is beyond scrolls into that view.
double venquilAdminTabStripViewWidth(double width, int chipCount);
// Where a sideways scroll of the tab bar comes to rest: at the whole chip nearest to `contentX`, within the
// row's bounds.
double venquilAdminTabStripRestingX(double contentX, double viewWidth, int chipCount);

// Toolbar: one row from 640 on, stacked below.
bool venquilAdminToolbarOneRow(double width);

// Where the toolbar's pieces go. From 640 on: the primary button at its natural width on the left, the search
// field (220, a gap of 12) before the filter on the right; when the button would reach the field, the field
// gives way down to 160; when the button does not fit even then, the row wraps: the button alone on a first
// row, 8 below the search field across the width that the filter leaves. Under 640 stacked: button, field and
// filter each on a row of their own at full width. Rows of 48, 8 apart; the filter is 40 high, centred in its
// row.
struct VenquilAdminToolbarLayout {
    bool oneRow = false;
    bool wrapped = false;
    double searchWidth = 0;
    // The top of the row with the search field, and the toolbar's whole height.
    double searchY = 0;
    double height = 0;

    bool operator==(const VenquilAdminToolbarLayout&) const = default;
};
VenquilAdminToolbarLayout venquilAdminToolbarLayout(double width, double primaryWidth, double filterWidth);

// Keeping the search field in step with the page when the toolbar gets a query: the text to put into the
// field (cursor at its end), or none when the field is left alone — the query did not change, or the field
// already shows it (the page echoing what the user types).
std::optional<QString> venquilAdminSearchFieldReplacement(const QString& previousQuery,
                                                          const QString& newQuery, const QString& fieldText);

// Choice list: the width that segments need (per option 150 with long labels, else 70), and whether they fit.
double venquilAdminKeuzeSegmentWidth(int optionCount, bool wideOptions);
bool venquilAdminKeuzeUsesSegments(double width, int optionCount, bool wideOptions);

// List table: the table layout from 90 per column on, else cards.
bool venquilAdminTableUsesTable(double width, int columnCount);
// The card title column: the largest flex, the leftmost on a tie; -1 without columns.
int venquilAdminTableTitleIndex(const QList<int>& flexes);
// The card title: the cell of the title column, or the row id when that cell is missing or empty.
QString venquilAdminCardTitle(const QString& rowId, const QStringList& cells, int titleIndex);
// The card's second line: "label: cell" for the other columns that have a cell, trimmed, leaving out empty
// cells, "-" and "—", joined by " · "; empty when nothing remains.
QString venquilAdminCardSubtitle(const QStringList& labels, const QStringList& cells, int titleIndex);

} // namespace venquil
