#pragma once

// The product panel's view model: the category rows (or the compact rail), the grid's form and sizing, and
// one entry per grid place with everything its tile draws. It reads the page's sales state, the location's
// category and tile modes and the stock states, and follows every change of them: the rows and the places
// are built again only when what they show changed (a tap that adds a line builds no tile), and then only
// the places whose tile differs. Taps go to the controller (a category) or to the page's product tap (a
// tile), neither awaited.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/page/pos_page_watch.h"
#include "app/sales/products/pos_product_cells_model.h"
#include "app/sales/products/pos_product_tile_style.h"
#include "core/domain/catalogue/product_availability.h"
#include "core/settings/venquil_settings_enums.h"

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
    // One row per place (PosProductCellsModel), its map in the role `tile`: kind "tile" or "empty"; a tile
    // carries its texts, measures and colours.
    Q_PROPERTY(QObject* cellModel READ cellModel CONSTANT)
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
    // The places' maps, as the rows of cellModel hold them.
    const QVariantList& cells() const { return _cellModel.entries(); }
    QObject* cellModel() { return &_cellModel; }
    // How many tile maps were built since the model was made (what the changes it followed cost).
    qint64 tilesBuilt() const { return _tilesBuilt; }
    QColor emptyCellFill() const { return _emptyCellFill; }
    QColor emptyCellBorder() const { return _emptyCellBorder; }

    // A category button: its id, or "" for "Alle" (clears the selection).
    Q_INVOKABLE void selectCategory(const QString& categoryId);
    // A grid place; nothing for an empty place or while busy.
    Q_INVOKABLE void tapCell(int index);

    // Everything one tile draws (an empty place: none).
    struct TileInput {
        PosProductView product;
        VenquilPosProductTileVisualMode visualMode = VenquilPosProductTileVisualMode::colorOnly;
        std::optional<qint64> slotColorArgb;
        bool isModifierTile = false;
        std::optional<qint64> priceOverrideCents;
        std::optional<PosTegelVoorraad> voorraad;
        double width = 0;
        double height = 0;
        bool operator==(const TileInput&) const = default;
    };
    // What the grid's places are built from; equal to the last one: nothing to build.
    struct GridSources {
        bool dark = false;
        PosLayoutMode layoutMode = PosLayoutMode::standard;
        bool manualForm = false;
        std::optional<qint64> manualColumns;
        QList<PosProductGridCellView> gridCells;
        QList<PosProductView> products;
        bool noProductsAtAll = false;
        QMap<QString, ProductAvailabilityEntry> standen;
        VenquilPosProductTileVisualMode visualMode = VenquilPosProductTileVisualMode::colorOnly;
        double gridWidth = 0;
        double gridHeight = 0;
        bool operator==(const GridSources&) const = default;
    };
    // What the category rows are built from.
    struct CategorySources {
        bool dark = false;
        PosLayoutMode layoutMode = PosLayoutMode::standard;
        QList<PosProductCategoryView> categories;
        QList<PosProductView> products;
        bool showAll = false;
        std::optional<QString> selectedId;
        bool operator==(const CategorySources&) const = default;
    };

Q_SIGNALS:
    void pageChanged();
    // Each only when one of its values differs from before.
    void changed();
    void gridChanged();
    // Only when the tab entries or the grid's places differ from before (the screen rebuilds them).
    void tabsChanged();
    // Once per change of the places (cellModel then reports which rows changed).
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
    PosProductCellsModel _cellModel;
    qint64 _tilesBuilt = 0;
    // What a tap on a place hands to the product tap (no product: nothing to tap).
    struct Place {
        std::optional<PosProductView> product;
        std::optional<PosProductGridCellView> cell;
    };
    QList<Place> _places;
    QList<std::optional<TileInput>> _tileInputs;
    std::optional<GridSources> _gridSources;
    std::optional<CategorySources> _categorySources;
    QColor _emptyCellFill;
    QColor _emptyCellBorder;
};

} // namespace venquil
