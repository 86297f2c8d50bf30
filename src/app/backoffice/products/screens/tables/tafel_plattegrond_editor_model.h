#pragma once

// View model of the floor plan editor of the tables tab: the placements being edited on a canvas of plan
// units drawn at the scale of the view, the tables not yet on the plan, the selected table's properties,
// dragging on the 10-unit grid, and saving all placements through the tab's callback. Knows nothing of
// storage. UI thread only.

#include "app/backoffice/products/tafel_plattegrond.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace venquil {

class TafelPlattegrondEditorModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the tables tab")

    // The width the canvas may take (screen units); sets the scale.
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY changed)
    Q_PROPERTY(double canvasWidth READ canvasWidth NOTIFY changed)
    Q_PROPERTY(double canvasHeight READ canvasHeight NOTIFY changed)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY changed)
    Q_PROPERTY(QString readOnlyText READ readOnlyText NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    // "Nog niet op de plattegrond (n). …"; empty when every table is placed.
    Q_PROPERTY(QString unplacedText READ unplacedText NOTIFY changed)
    // [{id, label}] in natural order of the numbers.
    Q_PROPERTY(QVariantList unplaced READ unplaced NOTIFY changed)
    // [{id, x, y, width, height, round, selected, number, fontSize}] in screen units.
    Q_PROPERTY(QVariantList placed READ placed NOTIFY changed)
    // The properties panel: {title, width, height, widthLess, widthMore, heightLess, heightMore,
    // shapes: [{value, label}], shapeIndex, rotations: [{value, label}], rotationIndex, editable}; empty
    // without a selected placed table.
    Q_PROPERTY(QVariantMap selection READ selection NOTIFY changed)

public:
    using SaveCallback = std::function<QCoro::Task<void>(std::vector<TafelPlekBewerking>)>;

    static constexpr const char* kHint = "Sleep een tafel naar zijn plek in de zaal.";
    static constexpr const char* kSaved = "Plattegrond opgeslagen.";
    static constexpr const char* kDefaultReadOnly =
        "Deze kassa beheert de plattegrond niet; wijzig hem in het portaal.";

    explicit TafelPlattegrondEditorModel(QObject* parent = nullptr);

    // The tables shown (a re-read). Without unsaved changes the placements are filled again from them;
    // with unsaved changes only tables added or removed are taken over.
    void setTables(std::vector<TableFoundationEntry> tables);
    void setCanvas(qint64 width, qint64 height);
    void setReadOnly(bool readOnly, std::optional<QString> reason);
    void setSaveCallback(SaveCallback callback) { _onSave = std::move(callback); }
    // The edits have been stored: the next re-read fills the placements again.
    void markSaved() { _dirty = false; }

    const std::vector<TafelPlekBewerking>& placements() const { return _plekken; }
    const std::optional<QString>& selectedId() const { return _selected; }
    bool hasUnsavedChanges() const { return _dirty; }
    double scale() const;

    double viewWidth() const { return _viewWidth; }
    void setViewWidth(double width);
    double canvasWidth() const { return double(_canvasWidth) * scale(); }
    double canvasHeight() const { return double(_canvasHeight) * scale(); }
    bool readOnly() const { return _readOnly; }
    QString readOnlyText() const;
    QString notice() const { return _notice.value_or(QString()); }
    bool busy() const { return _busy; }
    QString saveLabel() const;
    bool saveEnabled() const { return !_readOnly && !_busy; }
    QString unplacedText() const;
    QVariantList unplaced() const;
    QVariantList placed() const;
    QVariantMap selection() const;

    Q_INVOKABLE void place(const QString& tableId);
    Q_INVOKABLE void select(const QString& tableId);
    // A drag of a placed table: `dx`, `dy` are the pointer's offset since beginDrag, in screen units.
    Q_INVOKABLE void beginDrag(const QString& tableId);
    Q_INVOKABLE void dragBy(const QString& tableId, double dx, double dy);
    Q_INVOKABLE void stepWidth(int direction);
    Q_INVOKABLE void stepHeight(int direction);
    Q_INVOKABLE void setShape(const QString& shape);
    Q_INVOKABLE void setRotation(int degrees);
    Q_INVOKABLE void removeSelected();
    Q_INVOKABLE void save() { saveNow(); }
    QCoro::Task<void> saveNow();

    // The named change of one placement (`_wijzig`); nothing for a table without a placement.
    struct Change {
        std::optional<qint64> x, y, breedte, hoogte, rotatie;
        std::optional<QString> vorm;
    };
    void change(const QString& tableId, const Change& change);
    void takeOff(const QString& tableId);

Q_SIGNALS:
    void changed();

private:
    const TafelPlekBewerking* placementOf(const QString& tableId) const;
    QString numberOf(const QString& tableId) const;

    std::vector<TableFoundationEntry> _tables;
    std::vector<TafelPlekBewerking> _plekken;
    std::optional<QString> _selected;
    std::optional<TafelPlekBewerking> _dragStart;
    bool _busy = false;
    bool _dirty = false;
    std::optional<QString> _notice;
    bool _readOnly = false;
    std::optional<QString> _readOnlyReason;
    qint64 _canvasWidth = tafel_plattegrond::kVlakBreedte;
    qint64 _canvasHeight = tafel_plattegrond::kVlakHoogte;
    double _viewWidth = std::numeric_limits<double>::infinity();
    SaveCallback _onSave;
};

} // namespace venquil
