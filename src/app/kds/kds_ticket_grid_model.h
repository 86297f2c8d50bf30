#pragma once

// The ticket grid of the kitchen display page: the cards in their columns, the taps and long presses on
// lines turned into kitchen actions, the line menu, the dialogs and the totals panel. The page feeds it a
// frame at every redraw.

#include "app/kds/kds_card_rows.h"
#include "app/kds/kds_order_card.h"
#include "app/kds/kds_strings.h"
#include "app/kds/kds_ticket_grid_rules.h"
#include "core/domain/kitchen/kitchen_order.h"
#include "core/domain/kitchen/kitchen_order_list.h"
#include "core/kitchen/display/kds_settings_view.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class KdsScreenController;
class KdsService;

// What the page hands the grid at each redraw.
struct KdsGridFrame {
    // Oldest first; shared with the page's own list (handing it on copies no order).
    KitchenOrderList visible;
    QDateTime now;
    std::optional<KdsSettingsView> settings;
    // Changes with every new settings view; the cards are built again when it does.
    quint64 settingsRevision = 0;
    QSet<QString> flashing;
    bool totalsShown = false;
    QString totalsMode = QStringLiteral("all");
    // Null before the service started; actions then fail with "KdsService niet gestart".
    KdsScreenController* controller = nullptr;
    // Routing configuration, group and course order; may be null.
    const KdsService* service = nullptr;
};

// The inputs of the card of `order` in the grid (or, read-only, in the full-ticket dialog).
KdsOrderCardInputs kdsGridCardInputs(const KdsGridFrame& frame, const KitchenOrder& order, double width,
                                     std::optional<double> maxHeight, bool dark);
KdsOrderCardInputs kdsFullTicketCardInputs(const KdsGridFrame& frame, const KitchenOrder& order, bool dark);

// The span of the grid's cards that a redraw works out again: the cards before `first` and those from
// `beforeEnd` on (in the old list) and `afterEnd` on (in the new one) hold the very same orders, whose flash
// did not change; in between they may differ.
struct KdsCardSpan {
    std::size_t first = 0;
    std::size_t beforeEnd = 0;
    std::size_t afterEnd = 0;
};
KdsCardSpan kdsChangedSpan(const KitchenOrderList& before, const KitchenOrderList& after,
                           const QSet<QString>& flashingBefore, const QSet<QString>& flashingAfter);

// A key of the card's line lists (sections, lines, cancelled lines): the card takes new lists, and rebuilds
// its tiles, only when it changes, not at every redraw of the clock.
QString kdsCardContentKey(const QVariantMap& view);

class KdsTicketGridModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The kitchen display page owns its grid")
    // Bumped at every redraw and every tick of the clock.
    Q_PROPERTY(int version READ version NOTIFY versionChanged)

    // ---- Columns and cards ----
    Q_PROPERTY(int cardCount READ cardCount NOTIFY changed)
    Q_PROPERTY(QStringList orderIds READ orderIds NOTIFY changed)
    // The cards as rows, changed one by one (the column area builds a card per row).
    Q_PROPERTY(QAbstractItemModel* cardRows READ cardRows CONSTANT)
    // The settings' fixed column count (0: automatic) and the preferred column width.
    Q_PROPERTY(int kolommen READ kolommen NOTIFY changed)
    Q_PROPERTY(double kolomBreedte READ kolomBreedte NOTIFY changed)
    // The theme's brightness, for the cards' tints; set by the screen.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    // The cards' width and height limit (0: none) the column area chose; set by the screen.
    Q_PROPERTY(double kaartBreedte READ kaartBreedte WRITE setKaartBreedte NOTIFY kaartMaatChanged)
    Q_PROPERTY(double kaartMaxHoogte READ kaartMaxHoogte WRITE setKaartMaxHoogte NOTIFY kaartMaatChanged)

    // ---- Totals panel ----
    Q_PROPERTY(bool totalsShown READ totalsShown NOTIFY changed)
    Q_PROPERTY(QString totalsMode READ totalsMode NOTIFY changed)
    Q_PROPERTY(QString totalsTitle READ totalsTitle NOTIFY changed)
    Q_PROPERTY(QString totalsEmpty READ totalsEmpty NOTIFY changed)
    // {"mode", "icon", "iconColour" (or null: muted), "tooltip", "selected", "objectName"}
    Q_PROPERTY(QVariantList totalsChips READ totalsChips NOTIFY changed)
    // {"name", "total", "totalText", "accent" (transparent when none), "takes", "objectName"}
    Q_PROPERTY(QVariantList totalsRows READ totalsRows NOTIFY changed)

    // ---- Line menu ----
    Q_PROPERTY(bool menuOpen READ menuOpen NOTIFY menuChanged)
    Q_PROPERTY(double menuX READ menuX NOTIFY menuChanged)
    Q_PROPERTY(double menuY READ menuY NOTIFY menuChanged)
    Q_PROPERTY(QString menuHeader READ menuHeader NOTIFY menuChanged)
    // {"value", "icon", "label", "objectName"}
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY menuChanged)

    // ---- Partial-ready dialog ----
    Q_PROPERTY(bool partialOpen READ partialOpen NOTIFY partialChanged)
    Q_PROPERTY(QString partialTitle READ partialTitle NOTIFY partialChanged)
    Q_PROPERTY(int partialCount READ partialCount NOTIFY partialChanged)
    Q_PROPERTY(int partialQuantity READ partialQuantity NOTIFY partialChanged)
    Q_PROPERTY(QString partialCountText READ partialCountText NOTIFY partialChanged)
    Q_PROPERTY(bool partialMinusEnabled READ partialMinusEnabled NOTIFY partialChanged)
    Q_PROPERTY(bool partialPlusEnabled READ partialPlusEnabled NOTIFY partialChanged)

    // ---- Full-ticket dialog ----
    Q_PROPERTY(bool fullTicketOpen READ fullTicketOpen NOTIFY fullTicketChanged)
    Q_PROPERTY(QString fullTicketTitle READ fullTicketTitle NOTIFY fullTicketChanged)
    Q_PROPERTY(QVariantMap fullTicketView READ fullTicketView NOTIFY fullTicketChanged)

    // ---- Take-quantity keypad ----
    Q_PROPERTY(bool takeOpen READ takeOpen NOTIFY takeChanged)
    Q_PROPERTY(double takeX READ takeX NOTIFY takeChanged)
    Q_PROPERTY(double takeY READ takeY NOTIFY takeChanged)
    Q_PROPERTY(QString takeText READ takeText NOTIFY takeChanged)
    Q_PROPERTY(QString takeDisplay READ takeDisplay NOTIFY takeChanged)
    Q_PROPERTY(QString takeConfirmLabel READ takeConfirmLabel NOTIFY takeChanged)
    Q_PROPERTY(bool takeConfirmEnabled READ takeConfirmEnabled NOTIFY takeChanged)

    // ---- Texts of the dialogs ----
    Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    // The last action that could not be carried out ("KdsService niet gestart"); empty otherwise.
    Q_PROPERTY(QString lastError READ lastError NOTIFY errorChanged)

public:
    explicit KdsTicketGridModel(QObject* parent = nullptr);

    void setFrame(KdsGridFrame frame);
    // A tick of the clock with nothing else changed: the cards' clocks move (one change of their rows), the
    // rest of the grid stays as it is.
    void setNow(const QDateTime& now);
    const KdsGridFrame& frame() const { return _frame; }
    int version() const { return _version; }
    KdsStrings strings() const;

    int cardCount() const { return static_cast<int>(_frame.visible.size()); }
    QStringList orderIds() const;
    QAbstractItemModel* cardRows() const { return _cardRows; }
    int kolommen() const;
    double kolomBreedte() const;
    bool dark() const { return _dark; }
    void setDark(bool dark);
    double kaartBreedte() const { return _kaartBreedte; }
    void setKaartBreedte(double breedte);
    double kaartMaxHoogte() const { return _kaartMaxHoogte; }
    void setKaartMaxHoogte(double hoogte);
    // How many card views were built so far: a redraw builds the views of the cards that changed only.
    int cardViewsBuilt() const { return _cardViewsBuilt; }
    // How many card views are held now: at most kViewsKept, however many tickets are open.
    int cardViewsHeld() const;
    // The views kept: more than the cards the widest screen builds at once (the columns on screen and one at
    // each side), so that a card on screen seldom builds its view again, and few enough that views of cards
    // far off screen cost little (a view of a small ticket takes about 12 kB).
    static constexpr std::size_t kViewsKept = 64;

    bool totalsShown() const { return _frame.totalsShown; }
    QString totalsMode() const { return _frame.totalsMode; }
    QString totalsTitle() const { return strings().totalsTitle(); }
    QString totalsEmpty() const { return strings().totalsEmpty(); }
    QVariantList totalsChips() const;
    QVariantList totalsRows() const;

    bool menuOpen() const { return _menu.has_value(); }
    double menuX() const { return _menu ? _menu->x : 0; }
    double menuY() const { return _menu ? _menu->y : 0; }
    QString menuHeader() const;
    QVariantList menuEntries() const;

    bool partialOpen() const { return _partial.has_value(); }
    QString partialTitle() const;
    int partialCount() const { return _partial ? _partial->count : 0; }
    int partialQuantity() const { return _partial ? _partial->quantity : 0; }
    QString partialCountText() const;
    bool partialMinusEnabled() const { return _partial && _partial->count >= 1; }
    bool partialPlusEnabled() const { return _partial && _partial->count < _partial->quantity; }

    bool fullTicketOpen() const { return _fullTicket.has_value(); }
    QString fullTicketTitle() const { return strings().fullOrderTitle(); }
    QVariantMap fullTicketView() const { return _fullTicket ? _fullTicket->view : QVariantMap(); }

    bool takeOpen() const { return _take.has_value(); }
    double takeX() const { return _take ? _take->position.x() : 0; }
    double takeY() const { return _take ? _take->position.y() : 0; }
    QString takeText() const { return _take ? _take->entry.text : QString(); }
    QString takeDisplay() const;
    QString takeConfirmLabel() const;
    bool takeConfirmEnabled() const { return _take && !_take->entry.text.isEmpty(); }

    QString cancelLabel() const { return strings().cancel(); }
    QString saveLabel() const { return strings().save(); }
    QString lastError() const { return _lastError; }

    // ---- Cards and columns ----
    // The view of the card at `index` for the column width and height the columns chose (a complete view of
    // no order outside the cards).
    Q_INVOKABLE QVariantMap cardView(int index, double width, double maxHeight) const;
    // The urgency colour of the cards eerste .. eerste + aantal - 1, or null.
    Q_INVOKABLE QVariant urgentieVan(int eerste, int aantal) const;
    Q_INVOKABLE QString bonnenAantal(int count) const;
    // The full-ticket dialog's size on a screen of this size.
    Q_INVOKABLE QSizeF fullTicketSize(double screenWidth, double screenHeight) const;

    // ---- Actions of the cards ----
    Q_INVOKABLE void tapLine(const QString& orderId, const QString& lineId);
    // Opens the line menu at the press point (window coordinates).
    Q_INVOKABLE void longPressLine(const QString& orderId, const QString& lineId, double x, double y);
    Q_INVOKABLE void allDone(const QString& orderId);
    Q_INVOKABLE void serve(const QString& orderId);
    Q_INVOKABLE void stageAll(const QString& orderId);
    Q_INVOKABLE void serveStaged(const QString& orderId);
    // A tap on the button of the card of `orderId` ("allDone", "serve", "stageAll" or "serveStaged"). A tap
    // on a card whose button already acted while the card still shows (the redraw that takes it away has
    // not come yet) is not lost: it acts after that redraw, on the button of the card then at its place.
    Q_INVOKABLE void cardButton(const QString& orderId, const QString& action);
    // Taps waiting for the next redraw (tests).
    int waitingTaps() const { return static_cast<int>(_waitingTaps.size()); }
    Q_INVOKABLE void openFullTicket(const QString& orderId);
    Q_INVOKABLE void closeFullTicket();

    // ---- Line menu and partial-ready dialog ----
    Q_INVOKABLE void chooseMenuEntry(const QString& value);
    Q_INVOKABLE void closeMenu();
    Q_INVOKABLE void partialMinus();
    Q_INVOKABLE void partialPlus();
    Q_INVOKABLE void partialSave();
    Q_INVOKABLE void partialCancel();

    // ---- Totals panel and take-quantity keypad ----
    Q_INVOKABLE void chooseTotalsMode(const QString& mode);
    // A long press on a row at the press point (window coordinates) on a screen of this size.
    Q_INVOKABLE void longPressTotalsRow(const QString& name, int count, double x, double y,
                                        double screenWidth, double screenHeight);
    Q_INVOKABLE void takeKey(const QString& key);
    Q_INVOKABLE void takeConfirm();
    Q_INVOKABLE void takeCancel();

Q_SIGNALS:
    void changed();
    void versionChanged();
    void kaartMaatChanged();
    // A mode chip of the totals panel was chosen; the page keeps the mode.
    void totalsModeChosen(const QString& mode);
    void menuChanged();
    void partialChanged();
    void fullTicketChanged();
    void takeChanged();
    void errorChanged();
    // An action could not be carried out; the message says why.
    void actionFailed(const QString& message);

private:
    // A tap on the button of the card at `index`, showing `orderId`, that waits for the next redraw.
    struct WaitingTap {
        int index = 0;
        QString orderId;
    };
    void actOnButton(const QString& orderId, const QString& action);
    // After a new frame: the waiting taps act on the button of the card now at their place.
    void actOnWaitingTaps();

    struct LineRef {
        QString orderId;
        QString lineId;
    };
    struct MenuState {
        LineRef line;
        KitchenLine snapshot;
        QString bumpMode;
        double x = 0;
        double y = 0;
    };
    struct PartialState {
        LineRef line;
        QString productName;
        int count = 0;
        int quantity = 0;
    };
    struct FullTicketState {
        QString orderId;
        QVariantMap view;
    };
    struct TakeState {
        QString productName;
        int count = 0;
        bool busy = false;
        std::optional<QString> stationFilter;
        QPointF position;
        // The typed count; the total until the first key replaces it.
        KdsTakeEntry entry;
    };

    const KitchenOrder* findOrder(const QString& orderId) const;
    const KitchenLine* findLine(const QString& orderId, const QString& lineId) const;
    // The controller, or null after reporting "KdsService niet gestart".
    KdsScreenController* controllerOrFail();
    void openPartial(const LineRef& line, const KitchenLine& snapshot);
    // Builds the views of the cards whose order or inputs changed and hands the rows over.
    void refreshCards();
    QByteArray cardSignature() const;

    KdsGridFrame _frame;
    // Orders whose card button acted since the last frame, and the taps that came on their cards since.
    QSet<QString> _buttonActed;
    std::vector<WaitingTap> _waitingTaps;
    KdsCardRows* _cardRows;
    // What each card on the screen was last built from.
    struct CardBuilt {
        // Shared with the frame's list: the same pointer in a later frame is the same order.
        KitchenOrderList::Shared order;
        bool isNew = false;
        // Empty once let go (see _viewsKept).
        QVariantMap view;
        double hoogteSchatting = 0;
        // When its view was last built or read.
        quint64 keptAt = 0;
    };
    // The view of a card's row, built again when it was let go.
    QVariantMap viewOf(const QString& orderId);
    // Keeps the card's view among the latest ones; the oldest beyond kViewsKept is let go.
    void keepView(const QString& orderId, CardBuilt& card);
    QHash<QString, CardBuilt> _built;
    // The orders and flashes the cards (and their rows) were last built from, in the rows' order.
    KitchenOrderList _builtOrders;
    QSet<QString> _builtFlashing;
    std::deque<std::pair<QString, quint64>> _viewsKept;
    quint64 _keepSerial = 0;
    // The inputs all cards share, as they were when the cards were built.
    QByteArray _builtSignature;
    double _kaartBreedte = 336;
    double _kaartMaxHoogte = 0;
    int _cardViewsBuilt = 0;
    int _version = 0;
    bool _dark = false;
    std::optional<MenuState> _menu;
    std::optional<PartialState> _partial;
    std::optional<FullTicketState> _fullTicket;
    std::optional<TakeState> _take;
    QString _lastError;
};

} // namespace venquil
