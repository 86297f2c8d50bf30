#pragma once

// One kitchen order as a ticket card: what the card shows (head, service band, sections and lines, the
// bump button) is decided here from the order, the moment and the settings it is given; KdsOrderCard.qml
// draws the view this builds and reports every action through its signals.

#include "app/kds/kds_strings.h"
#include "core/domain/kitchen/kitchen_order.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace venquil {

// A kitchen colour: 32-bit ARGB (0xAARRGGBB), none when not set.
using KdsKleur = std::optional<qint64>;

struct KdsOrderCardInputs {
    KitchenOrder order;
    QDateTime now;
    int warnSeconds = 480;
    int lateSeconds = 720;
    double width = 336;
    // When given, the lines scroll inside a card of at most this height.
    std::optional<double> maxHeight;
    double textScale = 1.0;
    // When given, only this station's lines are listed.
    std::optional<QString> stationFilter;
    // The lookups; an empty function gives none (or 0 for the two orders).
    std::function<KdsKleur(const KitchenLine&)> lineAccentFor;
    std::function<KdsKleur(int course)> courseAccentFor;
    std::function<std::optional<QString>(int course)> courseLabelFor;
    std::function<int(int course)> courseOrder;
    QString lineGrouping = QStringLiteral("auto");
    std::function<KdsKleur(const std::optional<QString>& category)> categoryAccentFor;
    std::function<int(const std::optional<QString>& category)> categoryOrder;
    std::function<std::optional<QString>(const std::optional<QString>& category)> categoryLabelFor;
    // The full-ticket dialog: no button, no touch on lines and section heads, sections never collapse.
    bool readOnly = false;
    // The card offers these actions only when the grid gives them.
    bool hasOpenFullTicket = false;
    KdsStrings strings;
    bool isNew = false;
    QString bumpMode = QStringLiteral("ready");
    // Without these the button falls back to serve.
    bool hasStageAll = false;
    bool hasServeStaged = false;
    // The theme's brightness, for the tints.
    bool dark = false;
};

// The card's view for KdsOrderCard.qml (property `view`). Colours are "#aarrggbb" texts or the name of a
// Theme colour ("mutedText", "error", …). Keys: orderId, objectName, width, hasMaxHeight, maxHeight,
// textScale, font sizes (fontTitle, fontElapsed, fontInfo, fontLine, fontDetail, fontSection, fontButton),
// readOnly, isNew, borderWidth, borderColor, background; head {color, tableIcon, title, orderNoSuffix,
// elapsed, info, customer, customerIcon, tappable}; band {shown, color, icon, label, online, onlineIcon,
// onlineLabel}; cancelBanner {shown, icon, text}; note {shown, icon, text, color}; sections [ {key,
// keyPart, title, collapsedTitle, lineCount, hasColor, color, background, headColor, collapsible,
// showCheck, tiles} ]; lines [tile]; cancelledLines [tile]; elsewhere {shown, text, showEye, eyeIcon};
// button {shown, style ("filled", "outlined", "disabled"), color, icon, label, action, enabled}.
// A tile: lineId, objectName, accent, background, mark, markColor, quantity, name, textColor, strike,
// bold, progress, progressColor, modifiers, modifierColor, notes, notesColor, notesBold, hold, holdColor,
// interactive.
QVariantMap kdsOrderCardView(const KdsOrderCardInputs& inputs);

// The height a card of this view is expected to take before it is drawn (its lines one row each, its
// options and notes a row of their own), held to the view's height limit: the column layout places the
// cards not yet built with it.
double kdsKaartHoogteSchatting(const QVariantMap& view);

// The part of a card's view that follows the clock: {"elapsed", "headColor", "borderColor"}, equal to the
// view's head.elapsed, head.color and borderColor at that moment.
QVariantMap kdsOrderCardKlok(const QDateTime& createdAt, const QDateTime& now, int warnSeconds,
                             int lateSeconds, bool isNew);

// The accent as a background tint: the colour at opacity 0.30 on a dark theme, 0.16 on a light one.
QColor kdsKleurTint(const QColor& colour, bool dark);
// A text colour of the accent that reads on the card: lightened on a dark theme, a light accent darkened
// on a light theme.
QColor kdsKleurTekst(const QColor& colour, bool dark);

// The head's colour: red from `lateSeconds` on, else green below `warnSeconds`, else orange.
QColor kdsCardUrgencyColor(const QDateTime& createdAt, const QDateTime& now, int warnSeconds,
                           int lateSeconds);
// Minutes, ":" and two-digit seconds since `createdAt`; a moment before it reads 0:00.
QString kdsCardElapsedLabel(const QDateTime& createdAt, const QDateTime& now);
// Whether a line counts as done in this bump mode (a cancelled line never does).
bool kdsCardLineDone(const KitchenLine& line, const QString& bumpMode);

// The height of a card's line area. Without a limit the lines take what they need; with one, the head,
// band, banner and button keep their own height (`vast`) and the lines get the rest, never more than they
// need, so a short ticket stays short and a long one fills the limit exactly.
double kdsKaartRegelsHoogte(double natuurlijk, double vast, std::optional<double> maxHoogte);

// A wheel event over a card goes to its lines first while they scroll and can still move that way; then
// the columns take it. `offset` is the lines' scroll offset, `inhoud` their full height and `hoogte` the
// area's height; `angleDeltaY` as the toolkit reports it (positive: away from the user, upwards), 120 a
// notch of 60 pixels. The lines' new offset, or none when they do not take the wheel.
inline constexpr double kKdsKaartWielStap = 60;
std::optional<double> kdsKaartWielOffset(bool scrollt, double offset, double inhoud, double hoogte,
                                         double angleDeltaY);

// How a row of a decorative icon and text fits `breedte`: whole when it fits; else without the icon; else
// with its text scaled down to fit, no smaller than kKdsKaartMinSchaal (below that the text is cut).
// `icoon` and `tekst` are natural widths at the unscaled font (`icoon` 0: none), `tussenruimte` the gap
// between them.
inline constexpr double kKdsKaartMinSchaal = 0.6;
struct KdsPasvorm {
    bool icoonZichtbaar = true;
    double schaal = 1;
    bool operator==(const KdsPasvorm&) const = default;
};
KdsPasvorm kdsPasvorm(double breedte, double icoon, double tekst, double tussenruimte);

// The head's first row at `breedte`: the table icon, the title (the table number), the order number and
// the timer, `tussenruimte` apart. The timer always gets its whole width and the title what it needs of
// the rest, so neither is elided while they fit; the order number takes what is left and is left out
// below kKdsKaartOrdernummerMin. When the timer and a title as short as a table number (counted up to the
// timer's width) do not fit beside the icon, the icon gives way, then the row's text is scaled down
// (kdsPasvorm); the widths given back are at that scale. Widths are the items' natural widths at the
// unscaled font (0: not shown).
inline constexpr double kKdsKaartOrdernummerMin = 36;
struct KdsKaartKopIndeling {
    double titelBreedte = 0;
    double ordernummerBreedte = 0;
    bool ordernummerZichtbaar = false;
    bool icoonZichtbaar = true;
    double schaal = 1;
    bool operator==(const KdsKaartKopIndeling&) const = default;
};
KdsKaartKopIndeling kdsKaartKopIndeling(double breedte, double icoon, double titel, double ordernummer,
                                        double tijd, double tussenruimte);

// The same for KdsOrderCard.qml's head row.
class KdsKaartKopMaat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double breedte MEMBER _breedte WRITE setBreedte NOTIFY changed)
    Q_PROPERTY(double icoon MEMBER _icoon WRITE setIcoon NOTIFY changed)
    Q_PROPERTY(double titel MEMBER _titel WRITE setTitel NOTIFY changed)
    Q_PROPERTY(double ordernummer MEMBER _ordernummer WRITE setOrdernummer NOTIFY changed)
    Q_PROPERTY(double tijd MEMBER _tijd WRITE setTijd NOTIFY changed)
    Q_PROPERTY(double tussenruimte MEMBER _tussenruimte WRITE setTussenruimte NOTIFY changed)
    Q_PROPERTY(double titelBreedte READ titelBreedte NOTIFY changed)
    Q_PROPERTY(double ordernummerBreedte READ ordernummerBreedte NOTIFY changed)
    Q_PROPERTY(bool ordernummerZichtbaar READ ordernummerZichtbaar NOTIFY changed)
    Q_PROPERTY(bool icoonZichtbaar READ icoonZichtbaar NOTIFY changed)
    // The factor of the row's fonts.
    Q_PROPERTY(double schaal READ schaal NOTIFY changed)

public:
    using QObject::QObject;
    void setBreedte(double v) { zet(_breedte, v); }
    void setIcoon(double v) { zet(_icoon, v); }
    void setTitel(double v) { zet(_titel, v); }
    void setOrdernummer(double v) { zet(_ordernummer, v); }
    void setTijd(double v) { zet(_tijd, v); }
    void setTussenruimte(double v) { zet(_tussenruimte, v); }
    double titelBreedte() const { return indeling().titelBreedte; }
    double ordernummerBreedte() const { return indeling().ordernummerBreedte; }
    bool ordernummerZichtbaar() const { return indeling().ordernummerZichtbaar; }
    bool icoonZichtbaar() const { return indeling().icoonZichtbaar; }
    double schaal() const { return indeling().schaal; }

Q_SIGNALS:
    void changed();

private:
    KdsKaartKopIndeling indeling() const {
        return kdsKaartKopIndeling(_breedte, _icoon, _titel, _ordernummer, _tijd, _tussenruimte);
    }
    void zet(double& veld, double waarde) {
        if (veld == waarde)
            return;
        veld = waarde;
        Q_EMIT changed();
    }
    double _breedte = 0;
    double _icoon = 0;
    double _titel = 0;
    double _ordernummer = 0;
    double _tijd = 0;
    double _tussenruimte = 6;
};

// kdsPasvorm for KdsOrderCard.qml's button: its icon and label in the button's width.
class KdsPasMaat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double breedte MEMBER _breedte WRITE setBreedte NOTIFY changed)
    Q_PROPERTY(double icoon MEMBER _icoon WRITE setIcoon NOTIFY changed)
    Q_PROPERTY(double tekst MEMBER _tekst WRITE setTekst NOTIFY changed)
    Q_PROPERTY(double tussenruimte MEMBER _tussenruimte WRITE setTussenruimte NOTIFY changed)
    Q_PROPERTY(bool icoonZichtbaar READ icoonZichtbaar NOTIFY changed)
    Q_PROPERTY(double schaal READ schaal NOTIFY changed)

public:
    using QObject::QObject;
    void setBreedte(double v) { zet(_breedte, v); }
    void setIcoon(double v) { zet(_icoon, v); }
    void setTekst(double v) { zet(_tekst, v); }
    void setTussenruimte(double v) { zet(_tussenruimte, v); }
    bool icoonZichtbaar() const { return pasvorm().icoonZichtbaar; }
    double schaal() const { return pasvorm().schaal; }

Q_SIGNALS:
    void changed();

private:
    KdsPasvorm pasvorm() const { return kdsPasvorm(_breedte, _icoon, _tekst, _tussenruimte); }
    void zet(double& veld, double waarde) {
        if (veld == waarde)
            return;
        veld = waarde;
        Q_EMIT changed();
    }
    double _breedte = 0;
    double _icoon = 0;
    double _tekst = 0;
    double _tussenruimte = 8;
};

// The same for KdsOrderCard.qml: the line area's height and whether its lines scroll. The inputs are the
// lines' own height, the height of the rest of the card and the card's limit; none of them depends on the
// outputs, so the card settles in one pass.
class KdsKaartRegelsMaat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double natuurlijkeHoogte READ natuurlijkeHoogte WRITE setNatuurlijkeHoogte NOTIFY changed)
    Q_PROPERTY(double vasteHoogte READ vasteHoogte WRITE setVasteHoogte NOTIFY changed)
    Q_PROPERTY(bool begrensd READ begrensd WRITE setBegrensd NOTIFY changed)
    Q_PROPERTY(double maxHoogte READ maxHoogte WRITE setMaxHoogte NOTIFY changed)
    Q_PROPERTY(double hoogte READ hoogte NOTIFY changed)
    // The lines are taller than their area: they scroll, with the scrollbar showing.
    Q_PROPERTY(bool scrollt READ scrollt NOTIFY changed)

public:
    explicit KdsKaartRegelsMaat(QObject* parent = nullptr);

    double natuurlijkeHoogte() const { return _natuurlijk; }
    void setNatuurlijkeHoogte(double hoogte);
    double vasteHoogte() const { return _vast; }
    void setVasteHoogte(double hoogte);
    bool begrensd() const { return _begrensd; }
    void setBegrensd(bool begrensd);
    double maxHoogte() const { return _max; }
    void setMaxHoogte(double hoogte);
    double hoogte() const;
    bool scrollt() const;
    // kdsKaartWielOffset with this card's scrolling; -1 when the lines do not take the wheel.
    Q_INVOKABLE double wielOffset(double offset, double inhoud, double hoogte, double angleDeltaY) const;

Q_SIGNALS:
    void changed();

private:
    double _natuurlijk = 0;
    double _vast = 0;
    bool _begrensd = false;
    double _max = 0;
};

} // namespace venquil
