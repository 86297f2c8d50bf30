#pragma once

// View model of the fixed product grid editor: one grid per owner (a screen category or a revenue group)
// and screen format. It picks the format from the sales screen's layout mode for the window, loads the
// stored grid (falling back to another format that holds products until the user picks one), and saves the
// whole grid after every action (drop from the picker, swap, tap with its sheets, long press, empty grid)
// through the replace command; a committed save always pushes the screen categories to the portal and
// refreshes the sales screen's grid. Nothing is written on a register that is not the master-data
// authority. Loads carry a generation; results of another owner are dropped.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/screens/article_dialog_support.h"
#include "core/domain/catalogue/pos_product_grid_entry.h"
#include "core/domain/catalogue/product_entry.h"
#include "core/use_cases/article_management/replace_grid_layout_command.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace venquil {

class PosShellSession;
class VenquilBackofficeContext;

class PosProductGridEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY configChanged)
    Q_PROPERTY(QQuickItem* dialogHost READ dialogHost WRITE setDialogHost NOTIFY configChanged)
    // "screenCategory" or "revenueGroup".
    Q_PROPERTY(QString scope READ scope WRITE setScope NOTIFY configChanged)
    Q_PROPERTY(QString scopeId READ scopeId WRITE setScopeId NOTIFY configChanged)
    Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY configChanged)
    Q_PROPERTY(bool tileColorsEnabled READ tileColorsEnabled WRITE setTileColorsEnabled NOTIFY configChanged)

    // False without a register database.
    Q_PROPERTY(bool available READ available NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool hasLayout READ hasLayout NOTIFY changed)
    Q_PROPERTY(QString profile READ profile NOTIFY changed)
    // [{value, label, current}] in menu order.
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(int rows READ rows NOTIFY changed)
    Q_PROPERTY(int effectiveRows READ effectiveRows NOTIFY changed)
    // [{row, column, productId, label, modifier, empty, background, draggable}] of the shown cells.
    Q_PROPERTY(QVariantList cells READ cells NOTIFY cellsChanged)
    // The drop target under a drag, -1 without one.
    Q_PROPERTY(int hoveredRow READ hoveredRow NOTIFY hoverChanged)
    Q_PROPERTY(int hoveredColumn READ hoveredColumn NOTIFY hoverChanged)
    Q_PROPERTY(QString headerLabel READ headerLabel NOTIFY changed)
    // "Leegmaken" (a layout exists) rather than "Maak raster (…)".
    Q_PROPERTY(bool headerClears READ headerClears NOTIFY changed)
    Q_PROPERTY(bool headerEnabled READ headerEnabled NOTIFY changed)
    Q_PROPERTY(bool pickerLoading READ pickerLoading NOTIFY changed)
    // [{id, name, accent}] of the filtered picker products.
    Q_PROPERTY(QVariantList pickerItems READ pickerItems NOTIFY pickerChanged)
    // [{value, label}]: "Alle groepen" (value "") and the active revenue groups.
    Q_PROPERTY(QVariantList groupChoices READ groupChoices NOTIFY pickerChanged)
    Q_PROPERTY(QString groupFilter READ groupFilter NOTIFY changed)
    Q_PROPERTY(bool modifierMode READ modifierMode NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)

public:
    static constexpr int kNoticeMs = 4000;
    static constexpr int kPickerLimit = 1000;

    explicit PosProductGridEditorModel(QObject* parent = nullptr);

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    QQuickItem* dialogHost() const { return _host; }
    void setDialogHost(QQuickItem* host);
    QString scope() const;
    void setScope(const QString& scope);
    QString scopeId() const { return _scopeId; }
    void setScopeId(const QString& scopeId);
    bool compact() const { return _compact; }
    void setCompact(bool compact);
    bool tileColorsEnabled() const { return _tileColorsEnabled; }
    void setTileColorsEnabled(bool enabled);

    bool available() const;
    bool loading() const { return _loading; }
    bool saving() const { return _saving; }
    bool hasLayout() const { return _hasLayout; }
    QString profile() const;
    QVariantList profiles() const;
    int columns() const { return int(_columns); }
    int rows() const { return int(_rows); }
    int effectiveRows() const;
    QVariantList cells() const;
    int hoveredRow() const { return _hoveredCell ? _hoveredCell->first : -1; }
    int hoveredColumn() const { return _hoveredCell ? _hoveredCell->second : -1; }
    QString headerLabel() const;
    bool headerClears() const { return _hasLayout; }
    bool headerEnabled() const { return !_loading && !_saving; }
    bool pickerLoading() const { return _pickerLoading; }
    QVariantList pickerItems() const;
    QVariantList groupChoices() const;
    QString groupFilter() const { return _groupFilter.value_or(QString()); }
    bool modifierMode() const { return _modifierMode; }
    QString notice() const { return _notice; }

    // After the first frame, with the window's size: the format of the sales screen's layout mode, then
    // the grid and the picker lists load.
    Q_INVOKABLE void start(double windowWidth, double windowHeight);
    Q_INVOKABLE void chooseProfile(const QString& name);
    Q_INVOKABLE void headerAction();
    Q_INVOKABLE void setSearch(const QString& text);
    Q_INVOKABLE void setGroupFilter(const QString& groupId);
    Q_INVOKABLE void setModifierMode(bool on);
    // The drop target under a drag; -1 clears it.
    Q_INVOKABLE void setHovered(int row, int column);
    // Whether a drag may end on the cell (never on the cell it came from; not while saving).
    Q_INVOKABLE bool accepts(bool fromPicker, int fromRow, int fromColumn, int row, int column) const;
    Q_INVOKABLE void dropFromPicker(const QString& productId, int row, int column);
    Q_INVOKABLE void dropFromCell(int fromRow, int fromColumn, int row, int column);
    Q_INVOKABLE void tapCell(int row, int column);
    Q_INVOKABLE void longPressCell(int row, int column);

    // The awaitable steps (the screen starts them without waiting).
    QCoro::Task<void> reloadLayout();
    QCoro::Task<void> loadPickerData();
    QCoro::Task<void> persistSnapshot(QString successMessage);
    QCoro::Task<void> saveEmptyGrid();
    QCoro::Task<void> onDropped(bool fromPicker, QString productId, int fromRow, int fromColumn, int row,
                                int column);
    QCoro::Task<void> onCellTap(int row, int column);
    QCoro::Task<void> clearCell(int row, int column);

    const std::vector<PosProductGridCellSnapshot>& gridCells() const { return _cells; }
    void showNotice(const QString& text);

Q_SIGNALS:
    void configChanged();
    void changed();
    // Separate, so that a list under a drag is not rebuilt by other changes.
    void cellsChanged();
    void pickerChanged();
    void hoverChanged();

private:
    PosShellSession* session() const;
    QString key() const { return _scopeId.trimmed(); }
    bool stillFor(PosProductGridLayoutScope scope, const QString& key) const;
    const ProductEntry* productOf(const QString& productId) const;
    // True, with the authority text as notice, on a register that may not write master data.
    bool refusedHere();
    ArticleDialogEnvironment environment() const;
    // The price rule of a modifier key; none when cancelled.
    struct PriceRule {
        QString mode;
        std::optional<qint64> overrideCents;
    };
    QCoro::Task<std::optional<PriceRule>> promptModifierPriceMode();
    // The palette's answer for a tile colour (-1 to remove), none when cancelled.
    QCoro::Task<std::optional<qint64>> promptTileColor(std::optional<qint64> current);
    void ownerChanged();
    void emitGrid() {
        Q_EMIT changed();
        Q_EMIT cellsChanged();
    }

    QPointer<VenquilBackofficeContext> _context;
    QPointer<QQuickItem> _host;
    PosProductGridLayoutScope _scope = PosProductGridLayoutScope::screenCategory;
    QString _scopeId;
    bool _compact = false;
    bool _tileColorsEnabled = false;
    bool _started = false;

    PosProductGridViewportProfile _profile = PosProductGridViewportProfile::wide_16_9;
    bool _profileChosenByUser = false;
    qint64 _columns = 6;
    qint64 _rows = 4;
    std::vector<PosProductGridCellSnapshot> _cells;
    bool _hasLayout = false;
    std::optional<QString> _layoutId;
    bool _loading = true;
    quint64 _loadGeneration = 0;
    bool _saving = false;
    QHash<QString, ProductEntry> _productsById;
    std::vector<ProductEntry> _pickerProducts;
    std::vector<std::pair<QString, QString>> _revenueGroups;
    bool _pickerLoading = true;
    QString _searchQuery;
    std::optional<QString> _groupFilter;
    bool _modifierMode = false;
    std::optional<std::pair<int, int>> _hoveredCell;
    QString _notice;
    QTimer _noticeTimer;
};

} // namespace venquil
