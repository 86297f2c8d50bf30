#pragma once

// The back-office building blocks' rules for QML: the singleton `VenquilAdmin` (layout choices, dialog
// sizing, the search field rule) and `VenquilAdminTableLayout`, the list table's view of its columns and
// rows (layout, column shares, card titles and second lines).

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class VenquilAdminQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(VenquilAdmin)
    QML_SINGLETON

public:
    explicit VenquilAdminQml(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE bool isWide(double width) const;
    // {left, top, right, bottom} for a window of this width.
    Q_INVOKABLE QVariantMap venquilAdminDialogInset(double windowWidth) const;
    Q_INVOKABLE double venquilAdminDialogWidth(double windowWidth, double preferredWidth) const;
    Q_INVOKABLE bool tabsVertical(double width) const;
    Q_INVOKABLE double tabStripViewWidth(double width, int chipCount) const;
    Q_INVOKABLE double tabStripRestingX(double contentX, double viewWidth, int chipCount) const;
    Q_INVOKABLE bool toolbarOneRow(double width) const;
    // {oneRow, wrapped, searchWidth, searchY, height}: venquilAdminToolbarLayout.
    Q_INVOKABLE QVariantMap toolbarLayout(double width, double primaryWidth, double filterWidth) const;
    // {replace: bool, text}: whether the search field takes `text` (cursor to its end).
    Q_INVOKABLE QVariantMap searchFieldUpdate(const QString& previousQuery, const QString& newQuery,
                                              const QString& fieldText) const;
    Q_INVOKABLE bool keuzeUsesSegments(double width, int optionCount, bool wideOptions) const;
    // The filter segments of the toolbar: [{value, label}] for "actief", "inactief", "beide".
    Q_INVOKABLE QVariantList activeFilterOptions() const;
};

// Columns [{label, flex}] and rows [{id, cells, inactive, highlightColor, onTap}] as the page gives them.
class VenquilAdminTableLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(QVariantList columns READ columns WRITE setColumns NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY changed)
    Q_PROPERTY(bool useTable READ useTable NOTIFY changed)
    Q_PROPERTY(int titleIndex READ titleIndex NOTIFY changed)
    Q_PROPERTY(QStringList labels READ labels NOTIFY changed)
    // Each column's share of the row width (flex over the sum of all flex values).
    Q_PROPERTY(QVariantList columnShares READ columnShares NOTIFY changed)

public:
    explicit VenquilAdminTableLayout(QObject* parent = nullptr) : QObject(parent) {}

    double width() const { return _width; }
    void setWidth(double width);
    const QVariantList& columns() const { return _columns; }
    void setColumns(const QVariantList& columns);
    const QVariantList& rows() const { return _rows; }
    void setRows(const QVariantList& rows);

    bool useTable() const;
    int titleIndex() const;
    QStringList labels() const;
    QVariantList columnShares() const;

    // The row's texts for the table layout: one per column, empty where the row has no cell.
    Q_INVOKABLE QStringList tableCells(int row) const;
    Q_INVOKABLE QString rowId(int row) const;
    Q_INVOKABLE QString cardTitle(int row) const;
    Q_INVOKABLE QString cardSubtitle(int row) const;

Q_SIGNALS:
    void changed();

private:
    QList<int> flexes() const;
    QStringList cellsOf(int row) const;

    double _width = 0;
    QVariantList _columns;
    QVariantList _rows;
};

} // namespace venquil
