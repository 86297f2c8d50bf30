#pragma once

// The product panel's view model: the category rows (or the compact rail), the grid's form and sizing, and
// one entry per grid place with everything its tile draws. It reads the page's sales state, the location's
// category and tile modes and the stock states, and recomputes on every change of them. Taps go to the
// controller (a category) or to the page's product tap (a tile), neither awaited.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/page/pos_page_watch.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class PosShellPageState;

class PosProductPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    // The theme's brightness (QML binds Theme.dark).
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    // The size of the grid area, set by the panel.
    Q_PROPERTY(double gridWidth READ gridWidth WRITE setGridWidth NOTIFY gridChanged)
    Q_PROPERTY(double gridHeight READ gridHeight WRITE setGridHeight NOTIFY gridChanged)

    Q_PROPERTY(bool compact READ compact NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // Category rows: each entry a map with id, label, objectName, selected, width, height, fontSize,
    // maxLines, border, borderWidth, fill, text and weight.
    Q_PROPERTY(QVariantList mainTabs READ mainTabs NOTIFY tabsChanged)
    Q_PROPERTY(QVariantList subTabs READ subTabs NOTIFY tabsChanged)
    Q_PROPERTY(QVariantList railEntries READ railEntries NOTIFY tabsChanged)
    Q_PROPERTY(double mainRowHeight READ mainRowHeight NOTIFY changed)
    Q_PROPERTY(double subRowHeight READ subRowHeight NOTIFY changed)
    Q_PROPERTY(double rowSpacing READ rowSpacing CONSTANT)
    Q_PROPERTY(double subRowGap READ subRowGap CONSTANT)
    Q_PROPERTY(double gridGap READ gridGap CONSTANT)
    Q_PROPERTY(double railWidth READ railWidth CONSTANT)
    Q_PROPERTY(double railSpacing READ railSpacing CONSTANT)
    Q_PROPERTY(double buttonLineHeight READ buttonLineHeight CONSTANT)
    Q_PROPERTY(double buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(double buttonPadding READ buttonPadding CONSTANT)

    // The grid.
    Q_PROPERTY(bool manualForm READ manualForm NOTIFY changed)
    Q_PROPERTY(bool showEmptyText READ showEmptyText NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY gridChanged)
    Q_PROPERTY(double rowHeight READ rowHeight NOTIFY gridChanged)
    Q_PROPERTY(double cellWidth READ cellWidth NOTIFY gridChanged)
    Q_PROPERTY(bool scrolls READ scrolls NOTIFY gridChanged)
    Q_PROPERTY(double gridSpacing READ gridSpacing CONSTANT)
    // One map per place: kind "tile" or "empty"; a tile carries its texts, measures and colours.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    Q_PROPERTY(QColor emptyCellFill READ emptyCellFill NOTIFY changed)
    Q_PROPERTY(QColor emptyCellBorder READ emptyCellBorder NOTIFY changed)

public:
    explicit PosProductPanelModel(QObject* parent = nullptr);
    ~PosProductPanelModel() override;

    PosShellPageState* page() const { return _page; }
    void setPage(PosShellPageState* page);
    QObject* pageObject() const;
    void setPageObject(QObject* page);
    bool dark() const { return _dark; }
    void setDark(bool dark);
    double gridWidth() const { return _gridWidth; }
    void setGridWidth(double width);
    double gridHeight() const { return _gridHeight; }
    void setGridHeight(double height);

    bool compact() const { return _compact; }
    bool busy() const { return _busy; }
    QVariantList mainTabs() const { return _mainTabs; }
    QVariantList subTabs() const { return _subTabs; }
    QVariantList railEntries() const { return _railEntries; }
    double mainRowHeight() const { return _mainRowHeight; }
    double subRowHeight() const { return _subRowHeight; }
    static double rowSpacing();
    static double subRowGap();
    static double gridGap();
    static double railWidth();
    static double railSpacing();
    static double buttonLineHeight();
    static double buttonRadius();
    static double buttonPadding();

    bool manualForm() const { return _manualForm; }
    bool showEmptyText() const { return _showEmptyText; }
    QString emptyText() const { return emptyTextFor(_noProductsAtAll); }
    // The notice over an empty grid: where to add articles when the register has none at all, else that
    // the filter shows none.
    static QString emptyTextFor(bool noProductsAtAll);
    int columns() const { return _columns; }
    double rowHeight() const { return _rowHeight; }
    double cellWidth() const { return _cellWidth; }
    bool scrolls() const { return _scrolls; }
    static double gridSpacing();
    QVariantList cells() const { return _cells; }
    QColor emptyCellFill() const { return _emptyCellFill; }
    QColor emptyCellBorder() const { return _emptyCellBorder; }

    // A category button: its id, or "" for "Alle" (clears the selection).
    Q_INVOKABLE void selectCategory(const QString& categoryId);
    // A grid place; nothing for an empty place or while busy.
    Q_INVOKABLE void tapCell(int index);

Q_SIGNALS:
    void pageChanged();
    // Each only when one of its values differs from before.
    void changed();
    void gridChanged();
    // Only when the tab entries or the grid's places differ from before (the screen rebuilds them).
    void tabsChanged();
    void cellsChanged();

private:
    void connectSources();
    void recompute();
    void recomputeCategories();
    void recomputeGrid();

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    bool _dark = false;
    double _gridWidth = 0;
    double _gridHeight = 0;

    bool _compact = false;
    bool _busy = false;
    QVariantList _mainTabs;
    QVariantList _subTabs;
    QVariantList _railEntries;
    double _mainRowHeight = 64;
    double _subRowHeight = 48;

    bool _manualForm = false;
    bool _showEmptyText = false;
    bool _noProductsAtAll = false;
    int _columns = 1;
    double _rowHeight = 1;
    double _cellWidth = 0;
    bool _scrolls = false;
    QVariantList _cells;
    // What a tap on a place hands to the product tap (no product: nothing to tap).
    struct Place {
        std::optional<PosProductView> product;
        std::optional<PosProductGridCellView> cell;
    };
    QList<Place> _places;
    QColor _emptyCellFill;
    QColor _emptyCellBorder;
};

} // namespace venquil
