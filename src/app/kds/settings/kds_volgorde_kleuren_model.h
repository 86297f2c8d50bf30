#pragma once

// The order and colour dialog's state: the groups (scope "category") or KP categories (scope "course") of
// one scope as rows with a colour dot, a label and the station they go to. Dragging, a colour, an own name
// or clearing it builds a new list that is stored at once as the routing rules of that scope; the list
// then shows what the service answers, so rows without a rule get one. While the portal manages the
// layout nothing can be changed. A store that fails shows what is stored again, with a message.

#include "app/kds/kds_colour_picker.h"
#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kds_routing_config.h"
#include "core/kitchen/display/kds_settings_view.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class KdsService;

// A copy of the item with its own name replaced (also by none).
KdsIndelingItem kdsMetEigenNaam(const KdsIndelingItem& item, const std::optional<QString>& name);
// A copy of the item with its colour replaced (also by none).
KdsIndelingItem kdsMetKleur(const KdsIndelingItem& item, const KdsKleur& colour);

// The scope the dialog opens with: the given one for a device fed by an ICRTouch till, else "category".
QString kdsVolgordeBeginScope(const QString& posSystem, const QString& scope);

// A row's id: scope, "|" and the value trimmed and in lower case.
QString kdsVolgordeRijId(const KdsIndelingItem& item);

// A row's title. Course: the number with the own name, else the till's name ("3 · Voorgerecht"), else
// "KP-categorie 3" ("Zonder KP-categorie" for 0). Category: the own name, else the value as stored.
QString kdsVolgordeLabel(const KdsIndelingItem& item, const KdsStrings& strings);

// The source line: the print categories of the registers, or when the groups were fetched from the
// ICRTouch till ("dd-MM HH:mm", local time); none for a till whose groups were never fetched.
std::optional<QString> kdsVolgordeBron(const KdsSettingsView& settings, const QString& posSystem,
                                       const KdsStrings& strings);

// The list with the item at `from` moved to `to` (its place after the move); none when the two are equal
// or either is outside the list.
std::optional<std::vector<KdsIndelingItem>> kdsVolgordeVerplaatst(const std::vector<KdsIndelingItem>& items,
                                                                  int from, int to);

// Where a row dragged `dy` from its own place lands, in rows of `rowHeight`, kept inside the list.
int kdsVolgordeDoelPlek(int from, double dy, double rowHeight, int count);

struct KdsVolgordeRij {
    QString id;
    QString colour; // the dot: own colour, else the station's, else "" (an empty ring)
    QString title;
    QString subtitle; // "→ " and the station's name; "" without an existing station
    bool showClearName = false;

    bool operator==(const KdsVolgordeRij&) const = default;
};

KdsVolgordeRij kdsVolgordeRij(const KdsIndelingItem& item, const KdsRoutingConfig& config,
                              const KdsStrings& strings);

// The rows as a list model, so a change redraws the rows in place (the list keeps its scroll position).
class KdsVolgordeRijenModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The order and colour dialog owns its rows")

public:
    enum Role { idRole = Qt::UserRole + 1, colourRole, titleRole, subtitleRole, showClearNameRole };

    explicit KdsVolgordeRijenModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<KdsVolgordeRij>& rijen() const { return _rijen; }
    void zet(std::vector<KdsVolgordeRij> rijen);

private:
    std::vector<KdsVolgordeRij> _rijen;
};

class KdsVolgordeKleurenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by showKdsVolgordeKleurenDialog")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool icr READ icr CONSTANT)
    Q_PROPERTY(QString scope READ scope NOTIFY changed)
    Q_PROPERTY(QString scopeCourseLabel READ scopeCourseLabel CONSTANT)
    Q_PROPERTY(QString scopeCategoryLabel READ scopeCategoryLabel CONSTANT)
    Q_PROPERTY(bool alleenLezen READ alleenLezen NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString bron READ bronTekst NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(KdsVolgordeRijenModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString editNameTooltip READ editNameTooltip CONSTANT)
    Q_PROPERTY(QString clearNameTooltip READ clearNameTooltip CONSTANT)
    Q_PROPERTY(QString dragTooltip READ dragTooltip CONSTANT)
    Q_PROPERTY(int rowHeight READ rowHeight CONSTANT)

public:
    // The colour picker with the current colour marked; nothing when dismissed.
    using KleurKiezer = std::function<QCoro::Task<std::optional<KdsKleurKeuze>>(KdsKleur current)>;
    // The text input (title, hint, initial value): the trimmed text, or an invalid QVariant when cancelled
    // or left empty.
    using NaamInvoer = std::function<QCoro::Task<QVariant>(QString title, QString hint, QString initial)>;
    // Whether the portal manages the kitchen layout.
    using PortalBeheer = std::function<bool()>;

    static constexpr int kRowHeight = 64;

    // `posSystem` and `scope` as the settings sheet gives them; the scope is taken only for "icrtouch".
    // The pickers default to the shared colour picker and text input over `context`.
    KdsVolgordeKleurenModel(KdsService& service, KdsStrings texts, QString posSystem, QString scope,
                            QPointer<QQuickItem> context = {}, QObject* parent = nullptr);

    void setKleurKiezer(KleurKiezer kiezer) { _kleurKiezer = std::move(kiezer); }
    void setNaamInvoer(NaamInvoer invoer) { _naamInvoer = std::move(invoer); }
    void setPortalBeheer(PortalBeheer beheer) { _portalBeheer = std::move(beheer); }

    QString title() const { return _t.orderColours(); }
    bool icr() const { return _icr; }
    QString scope() const { return _scope; }
    QString scopeCourseLabel() const {
        return _t.t(QStringLiteral("KP-categorieën"), QStringLiteral("KP categories"));
    }
    QString scopeCategoryLabel() const { return _t.t(QStringLiteral("Groepen"), QStringLiteral("Groups")); }
    bool alleenLezen() const;
    QString hint() const;
    const std::optional<QString>& bron() const { return _bron; }
    QString bronTekst() const { return _bron.value_or(QString()); }
    bool loading() const { return !_items && !_laadMislukt; }
    QString emptyText() const;
    QString error() const { return _fout; }
    bool busy() const { return _busy; }
    KdsVolgordeRijenModel* rows() { return &_rijen; }
    const std::vector<KdsVolgordeRij>& rijen() const { return _rijen.rijen(); }
    const std::optional<std::vector<KdsIndelingItem>>& items() const { return _items; }
    QString editNameTooltip() const { return _t.orderColoursEditName(); }
    QString clearNameTooltip() const { return _t.orderColoursClearName(); }
    QString dragTooltip() const { return _t.dragToMove(); }
    int rowHeight() const { return kRowHeight; }
    bool isOpen() const { return _open; }

    // Loads the settings view and the items of the shown scope; runs when the dialog opens and after each
    // change of scope. An answer for a scope no longer shown, or after closing, is dropped.
    QCoro::Task<void> laad();
    // "course" or "category", only on an ICRTouch device: drops the shown list and loads the new scope.
    QCoro::Task<void> kiesScope(QString scope);
    QCoro::Task<void> kiesKleur(int index);
    QCoro::Task<void> bewerkNaam(int index);
    QCoro::Task<void> wisNaam(int index);
    QCoro::Task<void> verplaats(int from, int to);

    // The taps of the screen.
    Q_INVOKABLE void chooseScope(const QString& scope);
    Q_INVOKABLE void tapRow(int index);
    Q_INVOKABLE void editName(int index);
    Q_INVOKABLE void clearName(int index);
    Q_INVOKABLE void move(int from, int to);
    Q_INVOKABLE int dropIndex(int from, double dy) const;
    // The dialog closed: later answers are dropped.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void changed();

private:
    // Whether a change may start now: open, loaded, not busy and not read-only.
    bool kanWijzigen() const;
    // The shown item with this row id.
    std::optional<int> plekVan(const QString& rijId) const;
    QCoro::Task<void> bewaar(std::vector<KdsIndelingItem> list);
    void toon();

    QPointer<KdsService> _service;
    KdsStrings _t;
    QString _posSystem;
    bool _icr = false;
    QString _scope;
    QPointer<QQuickItem> _context;
    KleurKiezer _kleurKiezer;
    NaamInvoer _naamInvoer;
    PortalBeheer _portalBeheer;

    std::optional<std::vector<KdsIndelingItem>> _items;
    std::optional<QString> _bron;
    QString _fout;
    // The last load failed: no progress circle, the message instead.
    bool _laadMislukt = false;
    bool _busy = false;
    // The scope of the store that runs, if any; loads of that scope wait for its answer instead.
    std::optional<QString> _bewaarScope;
    // Raised by each load and each shown store answer; an older load's answer is dropped.
    int _laadNummer = 0;
    bool _open = true;
    KdsVolgordeRijenModel _rijen;
};

} // namespace venquil
