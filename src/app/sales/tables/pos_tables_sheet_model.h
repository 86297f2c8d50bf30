#pragma once

// The open tables sheet: its own choices (view mode, transfer mode, selected section), kept while it is
// open, and everything it shows, rebuilt from the live sales state and the location settings on every
// change. The page creates one when the sheet opens and drops it when it closes; the taps go back to the
// page's table operations.

#include "app/sales/page/pos_page_watch.h"
#include "app/sales/tables/pos_tables_sheet.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QTimer;

namespace venquil {

class PosShellPageState;

class PosTablesSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page opens the tables sheet.")

    Q_PROPERTY(bool transferMode READ transferMode NOTIFY changed)
    Q_PROPERTY(bool plattegrond READ plattegrond NOTIFY changed)
    Q_PROPERTY(QString toggleTooltip READ toggleTooltip NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    // id, key ("section-tab-" and the id), name, selected.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QString selectedSectionId READ selectedSectionIdText NOTIFY changed)
    // The listed tables, each: id, key ("tables-tile-" and the id), naam, bezet, actief, uitgeschakeld,
    // klantnaam, inGebruikLabel, regels, background, foreground, badgeText, badgeColor.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // Shown instead of the tables when none is listed; empty otherwise.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(bool actionsEnabled READ actionsEnabled NOTIFY changed)
    // key, label, glyph, filled.
    Q_PROPERTY(QVariantList actions READ actions CONSTANT)
    Q_PROPERTY(QString numberGlyph READ numberGlyph CONSTANT)
    // The fixed texts: titel ("Tafels"), nummer ("Nummer"), annuleren ("Annuleren").
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString toggleGlyph READ toggleGlyph NOTIFY changed)
    Q_PROPERTY(int tileFieldCount READ tileFieldCount NOTIFY changed)
    // The width the floor plan has (written by the view) and the floor plan at that width: scale, width,
    // height and the tables (the tile fields and x, y, breedte, hoogte, rotatie, rond, hoekRadius,
    // naamGrootte, klantnaamGrootte, regelGrootte).
    Q_PROPERTY(double floorPlanAvailableWidth READ floorPlanAvailableWidth WRITE setFloorPlanAvailableWidth
                   NOTIFY changed)
    Q_PROPERTY(double floorPlanScale READ floorPlanScale NOTIFY changed)
    Q_PROPERTY(double floorPlanWidth READ floorPlanWidth NOTIFY changed)
    Q_PROPERTY(double floorPlanHeight READ floorPlanHeight NOTIFY changed)
    Q_PROPERTY(QVariantList floorPlanTables READ floorPlanTables NOTIFY changed)

public:
    PosTablesSheetModel(PosShellPageState& page, bool startInTransfer, QObject* parent = nullptr);
    ~PosTablesSheetModel() override;

    const PosTablesSheetViewState& viewState() const { return _state; }
    const PosTablesSheetInputs& inputs() const { return _inputs; }
    // The listed tables in order.
    const QList<PosTableView>& visibleTables() const { return _visible; }
    bool transferMode() const { return _state.transferMode; }
    bool plattegrond() const { return _state.viewMode == VenquilPosTableViewMode::plattegrond; }
    QString toggleTooltip() const { return posTablesSheetToggleTooltip(_state.viewMode); }
    QString hint() const;
    const QVariantList& sections() const { return _sections; }
    QString selectedSectionIdText() const { return _state.selectedSectionId.value_or(QString()); }
    const QVariantList& tiles() const { return _tiles; }
    QString emptyText() const;
    bool actionsEnabled() const { return _inputs.isTableOrder && !_state.transferMode; }
    int tileFieldCount() const { return int(_inputs.tileFields.size()); }
    QVariantList actions() const;
    QString numberGlyph() const { return posTablesSheetNumberGlyph(); }
    static QVariantMap texts();
    QString toggleGlyph() const { return posTablesSheetToggleGlyph(_state.viewMode); }
    double floorPlanAvailableWidth() const { return _floorPlanAvailableWidth; }
    void setFloorPlanAvailableWidth(double width);
    double floorPlanScale() const { return _floorPlanScale; }
    double floorPlanWidth() const { return _floorPlanWidth; }
    double floorPlanHeight() const { return _floorPlanHeight; }
    const QVariantList& floorPlanTables() const { return _floorPlanTables; }

    // Measures by screen size.
    Q_INVOKABLE double maxTileWidth(double screenWidth) const;
    Q_INVOKABLE double tileWidth(double areaWidth, double screenWidth) const;
    Q_INVOKABLE double tileHeight(double screenWidth) const;
    Q_INVOKABLE double areaMaxHeight(double screenWidth, double screenHeight) const;
    Q_INVOKABLE bool actionsStacked(double rowWidth) const;

    // A tap on a table (tile or floor plan).
    Q_INVOKABLE void tapTable(const QString& tableId);
    Q_INVOKABLE void selectSection(const QString& sectionId);
    Q_INVOKABLE void toggleViewMode();
    // "Verhuizen" and "Annuleren".
    Q_INVOKABLE void enterTransfer();
    Q_INVOKABLE void cancelTransfer();
    // "Nummer": the dialog opens over `context`.
    Q_INVOKABLE void openByNumber(QObject* context = nullptr);
    // The actions row; nothing while it is disabled.
    Q_INVOKABLE void name();
    Q_INVOKABLE void printBill();
    Q_INVOKABLE void split();
    // The sheet was dismissed (dragged down, tapped outside).
    Q_INVOKABLE void close();

    // The flows behind the taps, for callers that wait.
    QCoro::Task<void> tapTableFlow(QString tableId);
    QCoro::Task<void> openByNumberFlow(QPointer<QObject> context);

Q_SIGNALS:
    void changed();

private:
    void readInputs();
    void rebuild();

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    std::unique_ptr<QTimer> _clock;
    PosTablesSheetInputs _inputs;
    PosTablesSheetViewState _state;
    QList<PosTableView> _visible;
    QVariantList _sections;
    QVariantList _tiles;
    double _floorPlanAvailableWidth = 0;
    double _floorPlanScale = 1;
    double _floorPlanWidth = 0;
    double _floorPlanHeight = 0;
    QVariantList _floorPlanTables;
};

} // namespace venquil
