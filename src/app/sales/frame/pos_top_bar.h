#pragma once

// The top bar of the sales page: its measures (`resolveTopBarLayout` and the width rules of the wide bar),
// the price-list pill, the printer button's fault state and the status badge's inputs, and the view model
// `PosTopBarModel` that the bar's QML reads.

#include "app/sales/page/operational_status_labels.h"
#include "app/sales/page/pos_page_watch.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QTimer;

namespace venquil {

class PosShellPageState;
class VenquilNetworkProviders;
class MasterdataParitySnapshot;
struct PosPrintJournalView;
struct PosPrintTargetView;
enum class NetworkUiStatus;
enum class SatelliteJoinState;

// Widths and offsets of the bar and the overlays under it, in logical pixels.
struct TopBarLayout {
    double searchFieldMaxWidth = 0;
    double searchDropdownLeft = 0;
    double dropdownWidth = 0;
    double userChipMaxWidth = 0;
    double userMenuLeft = 0;

    bool operator==(const TopBarLayout&) const = default;
};

// From the wide-display flag and the logical screen width.
TopBarLayout resolveTopBarLayout(bool wideDisplay, double screenWidth);

// The bar's fixed measures and the width rules of the wide bar.
struct TopBarMeasures {
    static constexpr double kHeight = 68;
    static constexpr double kWideFrom = 700;
    static constexpr double kCentreGap = 350;
    static constexpr double kStatusLabelFrom = 1240;
    static constexpr double kPricePillFromHalf = 560;
    static constexpr double kSearchFieldHeight = 38;
    static constexpr double kPricePillMaxWidth = 220;

    static bool isWideBar(double barWidth) { return barWidth >= kWideFrom; }
    // Each half of the wide bar: what the centre gap leaves, shared equally.
    static double halfWidth(double barWidth);
    // The user chip in a half of width `half`: 0.34 × half, held between 78 and the layout's maximum.
    static double userChipWidth(double half, double userChipMaxWidth);
    static bool showsPricePill(double half) { return half >= kPricePillFromHalf; }
    // The search field in the rest `remaining` of the left half.
    static double searchFieldWidth(double remaining, double searchFieldMaxWidth);
    static bool showsStatusLabel(double barWidth) { return barWidth >= kStatusLabelFrom; }

    // The compact bar's user button names the signed-in user beside the person icon from 520 wide, in at
    // most 120 (a touch screen never shows the button's tooltip); narrower, the icon alone leaves the search
    // field its room. 0: no name.
    static constexpr double kCompactUserNameFrom = 520;
    static constexpr double kCompactUserNameMaxWidth = 120;
    static double compactUserNameMaxWidth(double barWidth) {
        return barWidth >= kCompactUserNameFrom ? kCompactUserNameMaxWidth : 0;
    }
};

// What the search field shows when the session's query changed: its own text while that, trimmed, is the
// query (a space typed between two words stays until the next letter), else the query.
QString topBarSearchFieldText(const QString& fieldText, const QString& searchQuery);

// The price pill: the active list is the default one when its key, trimmed and lower-cased, is the default
// price type's storage value.
bool topBarIsDefaultPriceList(const QString& priceTypeKey);
QString topBarPricePillText(const QString& priceLabel);

// The printer button: absent without print targets; red with a failing target (a target whose document
// type has a "failed" journal entry); the tooltip names the failing targets.
struct TopBarPrinterButton {
    bool visible = false;
    bool fault = false;
    QString tooltip;

    bool operator==(const TopBarPrinterButton&) const = default;
};
TopBarPrinterButton topBarPrinterButton(const QList<PosPrintTargetView>& targets,
                                        const QList<PosPrintJournalView>& journal);

// The LAN inputs of the top bar's status badge.
TopBarSyncInputs topBarSyncInputsFor(SatelliteJoinState join, NetworkUiStatus status,
                                     const std::optional<MasterdataParitySnapshot>& parity,
                                     const std::optional<QDateTime>& portalLastSync);

class PosTopBarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* page READ pageObject WRITE setPageObject NOTIFY pageChanged)
    // Written by the bar: its own width, the window's logical width and its device pixel ratio.
    Q_PROPERTY(double barWidth READ barWidth WRITE setBarWidth NOTIFY changed)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY changed)
    Q_PROPERTY(double devicePixelRatio READ devicePixelRatio WRITE setDevicePixelRatio NOTIFY changed)

    Q_PROPERTY(double barHeight READ barHeight CONSTANT)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(double centreGap READ centreGap CONSTANT)
    Q_PROPERTY(double halfWidth READ halfWidth NOTIFY changed)
    Q_PROPERTY(double userChipWidth READ userChipWidth NOTIFY changed)
    Q_PROPERTY(bool showsPricePill READ showsPricePill NOTIFY changed)
    Q_PROPERTY(double searchFieldMaxWidth READ searchFieldMaxWidth NOTIFY changed)
    Q_PROPERTY(double searchFieldHeight READ searchFieldHeight CONSTANT)
    Q_PROPERTY(bool showsStatusLabel READ showsStatusLabel NOTIFY changed)
    Q_PROPERTY(double compactUserNameMaxWidth READ compactUserNameMaxWidth NOTIFY changed)

    Q_PROPERTY(bool operatorPresent READ operatorPresent NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY changed)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY changed)
    Q_PROPERTY(QString searchHint READ searchHint NOTIFY changed)
    Q_PROPERTY(bool keyboardOpen READ keyboardOpen NOTIFY changed)

    Q_PROPERTY(QString pricePillText READ pricePillText NOTIFY changed)
    Q_PROPERTY(bool pricePillDefault READ pricePillDefault NOTIFY changed)
    Q_PROPERTY(QColor pricePillBackground READ pricePillBackground NOTIFY changed)
    Q_PROPERTY(QColor pricePillBorder READ pricePillBorder NOTIFY changed)
    Q_PROPERTY(double pricePillMaxWidth READ pricePillMaxWidth CONSTANT)

    Q_PROPERTY(QString statusLabel READ statusLabel NOTIFY changed)
    Q_PROPERTY(QString statusIcon READ statusIcon NOTIFY changed)
    Q_PROPERTY(bool statusOk READ statusOk NOTIFY changed)
    Q_PROPERTY(bool statusAlert READ statusAlert NOTIFY changed)
    Q_PROPERTY(QColor statusChipColor READ statusChipColor NOTIFY changed)

    Q_PROPERTY(bool printerVisible READ printerVisible NOTIFY changed)
    Q_PROPERTY(bool printerFault READ printerFault NOTIFY changed)
    Q_PROPERTY(QString printerTooltip READ printerTooltip NOTIFY changed)

    Q_PROPERTY(QString companyName READ companyName NOTIFY changed)
    Q_PROPERTY(QString locationName READ locationName NOTIFY changed)
    Q_PROPERTY(bool showsLocationBlock READ showsLocationBlock NOTIFY changed)

    Q_PROPERTY(QString menuTooltip READ menuTooltip CONSTANT) // "Menu"
    Q_PROPERTY(QString menuIcon READ menuIcon CONSTANT)
    Q_PROPERTY(QString searchIcon READ searchIcon CONSTANT)
    Q_PROPERTY(QString clearIcon READ clearIcon CONSTANT)
    // The printer state's symbol: an outline of the program's own (SVG path data on a 24 × 24 grid), drawn in
    // the state's colour; no font of the register has a printer sign.
    Q_PROPERTY(QString printIconPath READ printIconPath CONSTANT)
    Q_PROPERTY(QString personIcon READ personIcon CONSTANT)
    Q_PROPERTY(QString expandIcon READ expandIcon CONSTANT)
    Q_PROPERTY(QString posIcon READ posIcon CONSTANT)
    Q_PROPERTY(QString userBadgeLetter READ userBadgeLetter CONSTANT) // "A"

public:
    explicit PosTopBarModel(QObject* parent = nullptr);
    ~PosTopBarModel() override;

    QObject* pageObject() const;
    void setPageObject(QObject* page);
    void setPage(PosShellPageState* page);

    double barWidth() const { return _barWidth; }
    void setBarWidth(double width);
    double screenWidth() const { return _screenWidth; }
    void setScreenWidth(double width);
    double devicePixelRatio() const { return _devicePixelRatio; }
    void setDevicePixelRatio(double ratio);

    TopBarLayout layout() const;
    static double barHeight() { return TopBarMeasures::kHeight; }
    bool wide() const { return TopBarMeasures::isWideBar(_barWidth); }
    static double centreGap() { return TopBarMeasures::kCentreGap; }
    double halfWidth() const { return TopBarMeasures::halfWidth(_barWidth); }
    double userChipWidth() const;
    bool showsPricePill() const { return TopBarMeasures::showsPricePill(halfWidth()); }
    double searchFieldMaxWidth() const { return layout().searchFieldMaxWidth; }
    static double searchFieldHeight() { return TopBarMeasures::kSearchFieldHeight; }
    bool showsStatusLabel() const { return TopBarMeasures::showsStatusLabel(_barWidth); }
    double compactUserNameMaxWidth() const { return TopBarMeasures::compactUserNameMaxWidth(_barWidth); }
    Q_INVOKABLE double searchFieldWidth(double remaining) const;

    bool operatorPresent() const;
    QString displayName() const;
    QString roleLabel() const;
    QString searchQuery() const;
    QString searchHint() const;
    bool keyboardOpen() const { return _keyboardOpen; }

    QString pricePillText() const;
    bool pricePillDefault() const;
    QColor pricePillBackground() const;
    QColor pricePillBorder() const;
    static double pricePillMaxWidth() { return TopBarMeasures::kPricePillMaxWidth; }

    StatusBadge statusBadge() const;
    QString statusLabel() const { return statusBadge().label; }
    QString statusIcon() const { return statusBadgeGlyph(statusBadge().icon); }
    bool statusOk() const { return statusBadge().ok; }
    bool statusAlert() const { return statusBadge().alert; }
    QColor statusChipColor() const;

    TopBarPrinterButton printerButton() const;
    bool printerVisible() const { return printerButton().visible; }
    bool printerFault() const { return printerButton().fault; }
    QString printerTooltip() const { return printerButton().tooltip; }

    QString companyName() const;
    QString locationName() const;
    bool showsLocationBlock() const { return !companyName().isEmpty() || !locationName().isEmpty(); }

    static QString menuTooltip() { return QStringLiteral("Menu"); }
    static QString menuIcon() { return QStringLiteral("\u2630"); }
    static QString searchIcon() { return QStringLiteral("\u2315"); }
    static QString clearIcon() { return QStringLiteral("\u2715"); }
    static QString printIconPath() {
        // The paper on top, the body with its paper slot, the printed paper below.
        return QStringLiteral("M6 2h12v6H6z M2 9h20v8h-3v-3H5v3H2z M17.5 10.5h2v1.5h-2z M6 15h12v7H6z");
    }
    static QString personIcon() { return QStringLiteral("\u2659"); }
    static QString expandIcon() { return QStringLiteral("\u25BE"); }
    static QString posIcon() { return QStringLiteral("\u25A3"); }
    static QString userBadgeLetter() { return QStringLiteral("A"); }

    // The menu button, the user chip or button and the printer button.
    Q_INVOKABLE void menuTapped();
    Q_INVOKABLE void userTapped();
    Q_INVOKABLE void printTapped();
    // The search field's text changed (typed, or by the on-screen keyboard); ignored without an operator.
    Q_INVOKABLE void searchEdited(const QString& text);
    // The clear button.
    Q_INVOKABLE void clearSearch();
    // The text the search field takes after a change of the session's query (topBarSearchFieldText).
    Q_INVOKABLE QString searchFieldText(const QString& fieldText) const;
    // A tap on the search field opens the on-screen keyboard (with an operator, once).
    Q_INVOKABLE void openSearchKeyboard();
    Q_INVOKABLE void closeSearchKeyboard();

Q_SIGNALS:
    void pageChanged();
    void changed();

private:
    void attach();
    void onInputsChanged();

    QPointer<PosShellPageState> _page;
    PosPageWatch _watch;
    QList<QMetaObject::Connection> _nameConnections;
    QTimer* _clockTick = nullptr;
    double _barWidth = 1280;
    double _screenWidth = 1280;
    double _devicePixelRatio = 1;
    bool _keyboardOpen = false;
    QString _lastQuery;
};

} // namespace venquil
