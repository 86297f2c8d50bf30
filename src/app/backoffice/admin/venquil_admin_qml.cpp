/*
 * Passes the layout rules of venquil_admin_layout.h on to QML and derives what the list table
 * shows. Apart from the fixed filter options, the VenquilAdminQml calls keep no state: they hand
 * their arguments to a free function and repack a struct or optional result as a map with string
 * keys. VenquilAdminTableLayout does keep state: its setters store width, columns and rows and
 * emit the one changed() signal, and its getters recompute from those three on each call. Columns
 * and rows are loosely typed maps, so a missing key gives a default value instead of an error.
 */
#include "app/backoffice/admin/venquil_admin_qml.h"

#include "app/backoffice/admin/venquil_admin_layout.h"

namespace venquil {

bool VenquilAdminQml::isWide(double width) const {
    return venquil::venquilAdminIsWide(width);
}

QVariantMap VenquilAdminQml::venquilAdminDialogInset(double windowWidth) const {
    // The venquil:: prefix is needed: inside this member the plain name finds the member itself,
    // which hides the free function. venquilAdminDialogWidth() below needs it for the same reason.
    const VenquilAdminDialogInset inset = venquil::venquilAdminDialogInset(windowWidth);
    return {{QStringLiteral("left"), inset.left},
            {QStringLiteral("top"), inset.top},
            {QStringLiteral("right"), inset.right},
            {QStringLiteral("bottom"), inset.bottom}};
}

double VenquilAdminQml::venquilAdminDialogWidth(double windowWidth, double preferredWidth) const {
    return venquil::venquilAdminDialogWidth(windowWidth, preferredWidth);
}

bool VenquilAdminQml::tabsVertical(double width) const {
    return venquilAdminTabsVertical(width);
}

double VenquilAdminQml::tabStripViewWidth(double width, int chipCount) const {
    return venquilAdminTabStripViewWidth(width, chipCount);
}

double VenquilAdminQml::tabStripRestingX(double contentX, double viewWidth, int chipCount) const {
    return venquilAdminTabStripRestingX(contentX, viewWidth, chipCount);
}

bool VenquilAdminQml::toolbarOneRow(double width) const {
    return venquilAdminToolbarOneRow(width);
}

QVariantMap VenquilAdminQml::toolbarLayout(double width, double primaryWidth, double filterWidth) const {
    const VenquilAdminToolbarLayout layout = venquilAdminToolbarLayout(width, primaryWidth, filterWidth);
    return {{QStringLiteral("oneRow"), layout.oneRow},
            {QStringLiteral("wrapped"), layout.wrapped},
            {QStringLiteral("searchWidth"), layout.searchWidth},
            {QStringLiteral("searchY"), layout.searchY},
            {QStringLiteral("height"), layout.height}};
}

QVariantMap VenquilAdminQml::searchFieldUpdate(const QString& previousQuery, const QString& newQuery,
                                               const QString& fieldText) const {
    // An empty optional means the field keeps its own text. A replacement by empty text still
    // gives replace = true, so QML has to look at "replace" and not at whether "text" is empty.
    const std::optional<QString> text =
        venquilAdminSearchFieldReplacement(previousQuery, newQuery, fieldText);
    return {{QStringLiteral("replace"), text.has_value()},
            {QStringLiteral("text"), text.value_or(fieldText)}};
}

bool VenquilAdminQml::keuzeUsesSegments(double width, int optionCount, bool wideOptions) const {
    return venquilAdminKeuzeUsesSegments(width, optionCount, wideOptions);
}

QVariantList VenquilAdminQml::activeFilterOptions() const {
    const auto option = [](const char* value, const char* label) {
        return QVariantMap{{QStringLiteral("value"), QString::fromLatin1(value)},
                           {QStringLiteral("label"), QString::fromLatin1(label)}};
    };
    return {option("actief", "Actief"), option("inactief", "Inactief"), option("beide", "Beide")};
}

void VenquilAdminTableLayout::setWidth(double width) {
    // Writing the same width again stays silent, so the bindings on the derived properties do not
    // run for nothing.
    if (width == _width)
        return;
    _width = width;
    Q_EMIT changed();
}

void VenquilAdminTableLayout::setColumns(const QVariantList& columns) {
    _columns = columns;
    // useTable, titleIndex, labels and columnShares also notify through changed(), so this one
    // emission refreshes them together with columns. There is no comparison here: assigning an
    // equal list emits too.
    Q_EMIT changed();
}

void VenquilAdminTableLayout::setRows(const QVariantList& rows) {
    _rows = rows;
    Q_EMIT changed();
}

QList<int> VenquilAdminTableLayout::flexes() const {
    QList<int> result;
    // A column without "flex" weighs 1, while a value that cannot be read as a number becomes 0.
    // The result keeps the order of _columns, so its indexes match those of labels() and
    // titleIndex().
    for (const QVariant& column : _columns)
        result.append(column.toMap().value(QStringLiteral("flex"), 1).toInt());
    return result;
}

QStringList VenquilAdminTableLayout::labels() const {
    QStringList result;
    for (const QVariant& column : _columns)
        result.append(column.toMap().value(QStringLiteral("label")).toString());
    return result;
}

bool VenquilAdminTableLayout::useTable() const {
    return venquilAdminTableUsesTable(_width, static_cast<int>(_columns.size()));
}

int VenquilAdminTableLayout::titleIndex() const {
    return venquilAdminTableTitleIndex(flexes());
}

QVariantList VenquilAdminTableLayout::columnShares() const {
    // Negative flex values count as 0 in the sum and in the share, so no share is negative. Flexes
    // 2, 1, 1 give 0.5, 0.25, 0.25; flexes 3, -1, 1 give 0.75, 0, 0.25. When the sum is 0 each
    // share is 0, which avoids a division by zero.
    const QList<int> all = flexes();
    int sum = 0;
    for (int flex : all)
        sum += std::max(flex, 0);
    QVariantList shares;
    for (int flex : all)
        shares.append(sum > 0 ? double(std::max(flex, 0)) / sum : 0.0);
    return shares;
}

QStringList VenquilAdminTableLayout::cellsOf(int row) const {
    if (row < 0 || row >= _rows.size())
        return {};
    return _rows[row].toMap().value(QStringLiteral("cells")).toStringList();
}

QStringList VenquilAdminTableLayout::tableCells(int row) const {
    const QStringList cells = cellsOf(row);
    QStringList result;
    // The length follows the columns, not the row: with three columns, cells A and B give A, B and
    // an empty text, and a fourth cell would be dropped.
    for (qsizetype i = 0; i < _columns.size(); ++i)
        result.append(i < cells.size() ? cells[i] : QString());
    return result;
}

QString VenquilAdminTableLayout::rowId(int row) const {
    if (row < 0 || row >= _rows.size())
        return {};
    return _rows[row].toMap().value(QStringLiteral("id")).toString();
}

QString VenquilAdminTableLayout::cardTitle(int row) const {
    // Gets the row's cells as stored, not padded as in tableCells(), so the list can be too short
    // to contain titleIndex(). A row out of range arrives here as an empty id and an empty list.
    return venquilAdminCardTitle(rowId(row), cellsOf(row), titleIndex());
}

QString VenquilAdminTableLayout::cardSubtitle(int row) const {
    return venquilAdminCardSubtitle(labels(), cellsOf(row), titleIndex());
}

} // namespace venquil
