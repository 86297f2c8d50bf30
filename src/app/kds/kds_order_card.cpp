/*
 * Turns one kitchen order and its display settings into a nested, string-keyed map, and computes
 * the sizes and scrolling of the card drawn from it. kdsOrderCardView sorts the order's lines into
 * a Build, and the section, tile, head, band and button helpers read that Build and return one
 * sub-map each. Colour values in the map are either "#aarrggbb" text or the name of a theme role
 * such as "mutedText". kdsKaartHoogteSchatting reads the finished map back by key, so a renamed or
 * dropped key silently changes its estimate. KdsKaartRegelsMaat stores the measures of the line
 * area and derives its height and scrolling from the free functions on each call.
 */
#include "app/kds/kds_order_card.h"

#include <QVariantList>

#include <algorithm>
#include <cmath>
#include <set>

namespace venquil {

namespace kds_order_card_detail {

// Colours are written as 0xAARRGGBB: 0xFF2E7D32 is alpha FF, red 2E, green 7D, blue 32. With alpha
// FF the value exceeds a signed 32-bit integer, hence the 64-bit type and the cast to QRgb where
// it is used.
constexpr qint64 kGreen = 0xFF2E7D32;
constexpr qint64 kOrange = 0xFFEF6C00;
constexpr qint64 kRed = 0xFFC62828;
constexpr qint64 kBlue = 0xFF1565C0;
constexpr qint64 kBandDelivery = 0xFF6A1B9A;
constexpr qint64 kBandTakeAway = 0xFF00695C;
constexpr qint64 kBandEatIn = 0xFF455A64;
constexpr qint64 kBandOnline = 0xFF283593;

// Glyphs of the packaged font (DejaVu Sans) standing in for the icons.
constexpr char16_t kCardIconTable[] = u"\u2293";
constexpr char16_t kCardIconPerson[] = u"\u263A";
constexpr char16_t kCardIconDelivery[] = u"\u27A4";
constexpr char16_t kCardIconBag[] = u"\u2294";
constexpr char16_t kCardIconRestaurant[] = u"\u2615";
constexpr char16_t kCardIconGlobe[] = u"\u2641";
constexpr char16_t kCardIconCancel[] = u"\u2298";
constexpr char16_t kCardIconNote[] = u"\u275D";
constexpr char16_t kCardIconEye[] = u"\u25C9";
constexpr char16_t kCardIconPending[] = u"\u25CB";
constexpr char16_t kCardIconFlame[] = u"\u2668";
constexpr char16_t kCardIconPause[] = u"\u2016";
constexpr char16_t kCardIconReady[] = u"\u2714";
constexpr char16_t kCardIconTray[] = u"\u21A7";
constexpr char16_t kCardIconServed[] = u"\u2713";
constexpr char16_t kCardIconCancelled[] = u"\u2715";
constexpr char16_t kCardIconDoubleCheck[] = u"\u2713\u2713";
constexpr char16_t kCardIconHourglass[] = u"\u25F7";
constexpr char16_t kCardIconRoomService[] = u"\u27A5";

// Reads up to the terminating zero, so a glyph constant may hold more than one character, as
// kCardIconDoubleCheck does.
QString icon(const char16_t* glyph) {
    return QString::fromUtf16(glyph);
}

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
// 0xFF2E7D32 becomes "#ff2e7d32".
QString argbText(qint64 argb) {
    return QColor::fromRgba(static_cast<QRgb>(argb)).name(QColor::HexArgb);
}

// Writes the alpha as well, because the tints from kdsKleurTint differ from their source colour
// only in alpha.
QString colourText(const QColor& colour) {
    return colour.name(QColor::HexArgb);
}

QColor fromArgb(qint64 argb) {
    return QColor::fromRgba(static_cast<QRgb>(argb));
}

const QString& transparentText() {
    static const QString value = QStringLiteral("#00000000");
    return value;
}

// A missing and an empty text count alike; a text of only spaces still counts as text.
bool hasText(const std::optional<QString>& text) {
    return text && !text->isEmpty();
}

// What one build of a card works with.
struct Build {
    // A reference, so a Build must not outlive the inputs it was made from.
    const KdsOrderCardInputs& in;
    // Lines that are not cancelled and belong to the chosen station, or to any station when there
    // is no filter; in ticket order.
    std::vector<KitchenLine> shown;
    // Cancelled lines under the same station filter. They stay out of the sections and are listed
    // separately.
    std::vector<KitchenLine> cancelledShown;
    // Number of lines, not of stations: the active lines of this order that the station filter
    // hides.
    int otherStations = 0;
    // Judged over the whole order, cancelled lines and other stations included; false for an order
    // without lines.
    bool allReturns = false;
    // True when every shown line is ready, staged or served; false when no line is shown.
    bool doneHere = false;
};

// The callback is optional: an unset one gives no accent, the same as a callback that returns
// nothing.
KdsKleur lineAccent(const Build& b, const KitchenLine& line) {
    return b.in.lineAccentFor ? b.in.lineAccentFor(line) : std::nullopt;
}

// Builds the map for one line. `tint` allows a background in the accent colour, and `actions`
// allows the tile to react to touch; read-only mode and cancellation still overrule `actions`.
QVariantMap tileView(const Build& b, const KitchenLine& line, KdsKleur accent, bool tint, bool actions) {
    const KdsStrings& t = b.in.strings;
    QVariantMap tile;
    tile.insert(QStringLiteral("lineId"), line.kitchenLineId);
    tile.insert(QStringLiteral("objectName"), QStringLiteral("kds-regel-") + line.kitchenLineId);
    // An empty string means no accent, unlike the background, which falls back to a fully
    // transparent colour.
    tile.insert(QStringLiteral("accent"), accent ? argbText(*accent) : QString());
    tile.insert(QStringLiteral("background"),
                tint && accent ? colourText(kdsKleurTint(fromArgb(*accent), b.in.dark)) : transparentText());

    // The cancelled flag wins over the stored status: a line cancelled while it was in progress
    // shows the cross and not the flame.
    const KitchenLineStatus status = line.cancelled ? KitchenLineStatus::cancelled : line.status;
    QString mark;
    QString markColor;
    // There is no default branch, so a status added to the enum without a case here gives a tile
    // with an empty mark and mark colour.
    switch (status) {
    case KitchenLineStatus::pending:
        mark = icon(kCardIconPending);
        markColor = QStringLiteral("mutedText");
        break;
    case KitchenLineStatus::inProgress:
        mark = icon(kCardIconFlame);
        markColor = argbText(kOrange);
        break;
    case KitchenLineStatus::onHold:
        mark = icon(kCardIconPause);
        markColor = QStringLiteral("tertiary");
        break;
    case KitchenLineStatus::ready:
        mark = icon(kCardIconReady);
        markColor = argbText(kGreen);
        break;
    case KitchenLineStatus::staged:
        mark = icon(kCardIconTray);
        markColor = argbText(kBlue);
        break;
    case KitchenLineStatus::served:
        mark = icon(kCardIconServed);
        markColor = QStringLiteral("mutedText");
        break;
    case KitchenLineStatus::cancelled:
        mark = icon(kCardIconCancelled);
        markColor = QStringLiteral("error");
        break;
    }
    tile.insert(QStringLiteral("mark"), mark);
    tile.insert(QStringLiteral("markColor"), markColor);
    // Quantity and multiplication sign without a space: 2 becomes "2×".
    tile.insert(QStringLiteral("quantity"), QString::number(line.quantity) + QChar(0x00D7));
    tile.insert(QStringLiteral("name"), line.productName);

    const bool cancelled = line.cancelled;
    const bool served = !cancelled && line.status == KitchenLineStatus::served;
    tile.insert(QStringLiteral("textColor"), cancelled ? QStringLiteral("error")
                                             : served  ? QStringLiteral("mutedText")
                                                       : QStringLiteral("onSurface"));
    tile.insert(QStringLiteral("strike"), cancelled);
    tile.insert(QStringLiteral("bold"), !cancelled && line.status == KitchenLineStatus::inProgress);
    // Progress appears only strictly between nothing and everything: 2 of 3 gives "2/3", while 0
    // of 3 and 3 of 3 give an empty string.
    const bool partly = !cancelled && line.preparedQuantity > 0 && line.preparedQuantity < line.quantity;
    tile.insert(QStringLiteral("progress"), partly ? QString::number(line.preparedQuantity) +
                                                         QLatin1Char('/') + QString::number(line.quantity)
                                                   : QString());
    tile.insert(QStringLiteral("progressColor"), argbText(kOrange));

    QStringList modifiers;
    for (const QString& modifier : line.modifiers)
        modifiers.append(QStringLiteral("+ ") + modifier);
    tile.insert(QStringLiteral("modifiers"), modifiers);
    tile.insert(QStringLiteral("modifierColor"), cancelled ? QStringLiteral("error")
                                                 : served  ? QStringLiteral("mutedText")
                                                           : QStringLiteral("primary"));
    // Absent notes become an empty string; kdsKaartHoogteSchatting relies on that to count no row
    // for them.
    tile.insert(QStringLiteral("notes"), hasText(line.notes) ? *line.notes : QString());
    tile.insert(QStringLiteral("notesColor"),
                cancelled ? QStringLiteral("error") : QStringLiteral("tertiary"));
    tile.insert(QStringLiteral("notesBold"), cancelled);
    // A held line without a reason gets the pause mark but no hold text, and so takes no extra
    // row.
    const bool held = !cancelled && line.status == KitchenLineStatus::onHold && hasText(line.holdReason);
    tile.insert(QStringLiteral("hold"), held ? t.onHoldReason(*line.holdReason) : QString());
    tile.insert(QStringLiteral("holdColor"), QStringLiteral("tertiary"));
    tile.insert(QStringLiteral("interactive"), actions && !cancelled && !b.in.readOnly);
    return tile;
}

// One group of lines under a head (`_sectie`).
QVariantMap sectionView(const Build& b, const QString& title, KdsKleur colour,
                        const std::vector<KitchenLine>& lines, const QString& keyPart, bool alKlaarGemeld) {
    // A group may collapse only when all its lines are done for the current bump mode. The test
    // for an empty group is needed because all_of is true for an empty range.
    const bool collapsible = !b.in.readOnly && !lines.empty() &&
                             std::all_of(lines.begin(), lines.end(), [&](const KitchenLine& line) {
                                 return kdsCardLineDone(line, b.in.bumpMode);
                             });
    const QString capitals = title.toUpper();

    QVariantMap section;
    // The order id in front keeps the keys of the same course on two cards apart: course 2 of
    // order K7 gives "K7|gang|2".
    section.insert(QStringLiteral("key"), b.in.order.kitchenOrderId + QLatin1Char('|') + keyPart);
    section.insert(QStringLiteral("keyPart"), keyPart);
    section.insert(QStringLiteral("title"), capitals);
    // Title and number of lines, for example "STARTERS  (3)" for a title "Starters" with three
    // lines.
    section.insert(QStringLiteral("collapsedTitle"),
                   capitals + QStringLiteral("  (") + QString::number(lines.size()) + QLatin1Char(')'));
    section.insert(QStringLiteral("lineCount"), static_cast<int>(lines.size()));
    section.insert(QStringLiteral("hasColor"), colour.has_value());
    section.insert(QStringLiteral("color"), colour ? argbText(*colour) : transparentText());
    section.insert(QStringLiteral("background"),
                   colour ? colourText(kdsKleurTint(fromArgb(*colour), b.in.dark)) : transparentText());
    section.insert(QStringLiteral("headColor"), colour
                                                    ? colourText(kdsKleurTekst(fromArgb(*colour), b.in.dark))
                                                    : QStringLiteral("mutedText"));
    section.insert(QStringLiteral("collapsible"), collapsible);
    // A group already reported ready shows the check even when its lines do not allow collapsing,
    // and in read-only mode too.
    section.insert(QStringLiteral("showCheck"), alKlaarGemeld || collapsible);
    section.insert(QStringLiteral("checkColor"), argbText(kGreen));
    section.insert(QStringLiteral("checkIcon"), icon(kCardIconReady));

    QVariantList tiles;
    for (const KitchenLine& line : lines) {
        KdsKleur accent = lineAccent(b, line);
        // A line accent equal to the group's colour adds nothing to the coloured head, so it is
        // dropped; the line keeps an accent only where it differs.
        if (accent && colour && *accent == *colour)
            accent.reset();
        // Lines get their own background tint only in a group without a colour, so that two tints
        // are not laid over each other.
        tiles.append(tileView(b, line, accent, !colour.has_value(), true));
    }
    section.insert(QStringLiteral("tiles"), tiles);
    return section;
}

// Makes one section for each course that has a shown line. A course whose lines are all cancelled
// or at other stations gets none.
QVariantList courseSections(const Build& b) {
    const KdsOrderCardInputs& in = b.in;
    std::vector<int> courses;
    // Collects each course number once. The linear search is enough for the few courses of one
    // order.
    for (const KitchenLine& line : b.shown)
        if (std::find(courses.begin(), courses.end(), line.courseNumber) == courses.end())
            courses.push_back(line.courseNumber);
    const auto orderOf = [&](int course) { return in.courseOrder ? in.courseOrder(course) : 0; };
    // Sorts by the configured order and then by course number. Without a callback every order is
    // 0, so courses 3, 1, 2 become 1, 2, 3; if the callback gives course 1 the order 5 and the
    // others 0, the result is 2, 3, 1.
    std::stable_sort(courses.begin(), courses.end(), [&](int left, int right) {
        const int a = orderOf(left);
        const int z = orderOf(right);
        return a != z ? a < z : left < right;
    });

    QVariantList sections;
    for (const int course : courses) {
        // The configured label comes first, with the translated course name as fallback. A label
        // that is present but empty is used as it is.
        std::optional<QString> label = in.courseLabelFor ? in.courseLabelFor(course) : std::nullopt;
        const QString title = label ? *label : in.strings.courseName(course);
        const KdsKleur colour = in.courseAccentFor ? in.courseAccentFor(course) : std::nullopt;
        std::vector<KitchenLine> lines;
        for (const KitchenLine& line : b.shown)
            if (line.courseNumber == course)
                lines.push_back(line);
        bool klaar = false;
        // The course's own status decides here, not the statuses of its lines. Only the first
        // entry with this number counts, and a course without an entry stays not ready.
        for (const KitchenCourse& entry : in.order.courses) {
            if (entry.courseNumber == course) {
                klaar =
                    entry.status == KitchenOrderStatus::ready || entry.status == KitchenOrderStatus::served;
                break;
            }
        }
        sections.append(
            sectionView(b, title, colour, lines, QStringLiteral("gang|") + QString::number(course), klaar));
    }
    return sections;
}

// Groups the shown lines by category. `keys` and `groups` run in parallel: the lines of keys[i]
// are in groups[i], in ticket order.
QVariantList categorySections(const Build& b) {
    const KdsOrderCardInputs& in = b.in;
    std::vector<std::optional<QString>> keys;
    std::vector<std::vector<KitchenLine>> groups;
    for (const KitchenLine& line : b.shown) {
        // Categories are trimmed, so " Drinks " and "Drinks" share a group. Missing and blank
        // categories all end up under the empty key. Case still counts here: "drinks" is a
        // separate group.
        std::optional<QString> key;
        if (line.category) {
            const QString trimmed = line.category->trimmed();
            if (!trimmed.isEmpty())
                key = trimmed;
        }
        const auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end()) {
            keys.push_back(key);
            groups.push_back({line});
        } else {
            groups[static_cast<std::size_t>(found - keys.begin())].push_back(line);
        }
    }
    // Sorts a list of indices instead of the groups, so `keys` and `groups` stay aligned and no
    // lines are moved.
    std::vector<std::size_t> order(keys.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    const auto orderOf = [&](const std::optional<QString>& key) {
        return in.categoryOrder ? in.categoryOrder(key) : 0;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t left, std::size_t right) {
        const std::optional<QString>& a = keys[left];
        const std::optional<QString>& z = keys[right];
        // The group without a category goes last, whatever the configured order says. If both keys
        // were missing this returns false, as a strict ordering requires.
        if (!a || !z)
            return a.has_value() && !z.has_value();
        const int oa = orderOf(a);
        const int oz = orderOf(z);
        if (oa != oz)
            return oa < oz;
        // Compares in lower case, so "beer" comes before "Wine". Keys that differ only in case
        // compare equal and keep the order in which they first appeared, because the sort is
        // stable.
        return a->toLower().compare(z->toLower(), Qt::CaseSensitive) < 0;
    });

    QVariantList sections;
    for (const std::size_t index : order) {
        const std::optional<QString>& key = keys[index];
        std::optional<QString> label = in.categoryLabelFor ? in.categoryLabelFor(key) : std::nullopt;
        // Title by preference: the configured label, the trimmed category itself, the general name
        // for other lines.
        const QString title = label ? *label : key ? *key : in.strings.groupOther();
        const KdsKleur colour = in.categoryAccentFor ? in.categoryAccentFor(key) : std::nullopt;
        sections.append(sectionView(b, title, colour, groups[index],
                                    QStringLiteral("groep|") + key.value_or(QString()), false));
    }
    return sections;
}

// Builds the coloured head: title, order number, elapsed time and a line of details. `urgency` is
// passed in so that the head and the border of a new card use the same colour.
QVariantMap headView(const Build& b, const QColor& urgency) {
    const KitchenOrder& order = b.in.order;
    const KdsStrings& t = b.in.strings;

    // The order number: the reference when given, else the part of the source reference after
    // "<table>-" on a table ticket.
    std::optional<QString> orderNo;
    if (hasText(order.orderNoRef)) {
        orderNo = *order.orderNoRef;
    } else if (order.tableRef) {
        // The hyphen belongs to the prefix, so table 12 does not match "120-3". For table 12 the
        // source reference "12-0045" gives order number "0045", and "12-" gives none.
        const QString prefix = *order.tableRef + QLatin1Char('-');
        if (order.sourceRef.startsWith(prefix)) {
            const QString rest = order.sourceRef.mid(prefix.size());
            if (!rest.isEmpty())
                orderNo = rest;
        }
    }
    const QString orderPrefix = QStringLiteral("ORDER: ");
    const bool table = order.tableRef.has_value();
    // Title by preference: the table, the order number with its prefix, the bare source reference.
    QString title = order.sourceRef;
    if (table)
        title = *order.tableRef;
    else if (orderNo)
        title = orderPrefix + *orderNo;

    // Only details that are present are added, so the joined line has no loose separators and is
    // empty when there are none.
    QStringList parts;
    if (order.covers)
        parts.append(QString::number(*order.covers) + t.pax());
    if (hasText(order.waiterRef))
        parts.append(*order.waiterRef);
    if (hasText(order.machineRef))
        parts.append(*order.machineRef);

    QVariantMap head;
    head.insert(QStringLiteral("color"), colourText(urgency));
    head.insert(QStringLiteral("tableIcon"), table ? icon(kCardIconTable) : QString());
    head.insert(QStringLiteral("title"), title);
    // Filled only for a table ticket; on other tickets the order number, if there is one, is
    // already the title.
    head.insert(QStringLiteral("orderNoSuffix"), table && orderNo ? orderPrefix + *orderNo : QString());
    head.insert(QStringLiteral("elapsed"), kdsCardElapsedLabel(order.createdAt, b.in.now));
    head.insert(QStringLiteral("info"), parts.join(QStringLiteral(" \u00B7 ")));
    head.insert(QStringLiteral("customer"), hasText(order.customerRef) ? *order.customerRef : QString());
    head.insert(QStringLiteral("customerIcon"), icon(kCardIconPerson));
    head.insert(QStringLiteral("tappable"), b.in.hasOpenFullTicket);
    return head;
}

// Builds the band for the way of fulfilment, with room for an online badge. An online delivery
// keeps the delivery colour and label and sets `online` as well.
QVariantMap bandView(const Build& b) {
    const KitchenOrder& order = b.in.order;
    const KdsStrings& t = b.in.strings;
    const QString mode = order.fulfilmentMode().value_or(QString());
    const bool online = order.isOnlineChannel();
    QString label;
    QString glyph;
    // This colour remains when an online order matches none of the modes below. An eat-in order at
    // a table gets no label of its own, as the head already names the table.
    qint64 colour = kBandOnline;
    if (mode == QStringLiteral("delivery")) {
        label = t.badgeDelivery();
        glyph = icon(kCardIconDelivery);
        colour = kBandDelivery;
    } else if (mode == QStringLiteral("take_away")) {
        label = t.badgeTakeAway();
        glyph = icon(kCardIconBag);
        colour = kBandTakeAway;
    } else if (mode == QStringLiteral("eat_in") && !order.tableRef) {
        label = t.badgeEatIn();
        glyph = icon(kCardIconRestaurant);
        colour = kBandEatIn;
    }
    QVariantMap band;
    // Without a label and not online the band is hidden, though its other keys are still filled.
    band.insert(QStringLiteral("shown"), !label.isEmpty() || online);
    band.insert(QStringLiteral("color"), argbText(colour));
    band.insert(QStringLiteral("icon"), glyph);
    band.insert(QStringLiteral("label"), label.toUpper());
    band.insert(QStringLiteral("online"), online);
    band.insert(QStringLiteral("onlineIcon"), icon(kCardIconGlobe));
    band.insert(QStringLiteral("onlineLabel"), t.badgeOnline());
    return band;
}

// Chooses the one button of the card from the bump mode and the state of the order. When no step
// is possible yet, the button stays but is disabled and says what is being waited for.
QVariantMap buttonView(const Build& b) {
    const KdsOrderCardInputs& in = b.in;
    const KdsStrings& t = in.strings;
    QVariantMap button;
    button.insert(QStringLiteral("shown"), !in.readOnly);
    // The "disabled" style ignores `colour`, which is why those calls pass 0. Whether the button
    // works follows from `action`: an empty action disables it, and so does read-only mode.
    const auto set = [&](const QString& style, qint64 colour, const char16_t* glyph, const QString& label,
                         const QString& action) {
        button.insert(QStringLiteral("style"), style);
        button.insert(QStringLiteral("color"),
                      style == QStringLiteral("disabled") ? QStringLiteral("mutedText") : argbText(colour));
        button.insert(QStringLiteral("icon"), icon(glyph));
        button.insert(QStringLiteral("label"), label);
        button.insert(QStringLiteral("action"), action);
        button.insert(QStringLiteral("enabled"), !action.isEmpty() && !in.readOnly);
    };
    const QString serve = QStringLiteral("serve");
    const QString none;
    const QString disabled = QStringLiteral("disabled");
    const QString filled = QStringLiteral("filled");

    // Looks at all lines of the order that are not cancelled, not only those of this station,
    // because the modes that use it handle the order as a whole.
    const auto anyActive = [&](std::initializer_list<KitchenLineStatus> statuses) {
        return std::any_of(in.order.lines.begin(), in.order.lines.end(), [&](const KitchenLine& line) {
            return !line.cancelled &&
                   std::find(statuses.begin(), statuses.end(), line.status) != statuses.end();
        });
    };
    // Any mode not named below falls through to the ordinary kitchen button. There a ready order
    // offers serving; otherwise "all done" stays available until a filtered station has finished
    // its own lines, after which it waits for the others. Without a station filter it never waits.
    const QString& mode = in.bumpMode;
    if (mode == QStringLiteral("expedite")) {
        // One ready line is enough to enable staging, even while other lines are still being
        // prepared. The action is "stageAll" when a handler for it exists, otherwise the general
        // "serve".
        if (anyActive({KitchenLineStatus::ready}))
            set(filled, kBlue, kCardIconTray, t.stageAll(),
                in.hasStageAll ? QStringLiteral("stageAll") : serve);
        else
            set(disabled, 0, kCardIconHourglass, t.waitingForKitchen(), none);
    } else if (mode == QStringLiteral("runner")) {
        // Here only staged lines count: a line that is ready but not yet staged leaves the button
        // waiting.
        if (anyActive({KitchenLineStatus::staged}))
            set(filled, kGreen, kCardIconRoomService, t.serveOut(),
                in.hasServeStaged ? QStringLiteral("serveStaged") : serve);
        else
            set(disabled, 0, kCardIconHourglass, t.waitingForStaging(), none);
    } else if (mode == QStringLiteral("pass")) {
        // This mode accepts ready as well as staged lines, so an order can be served without a
        // staging step.
        if (anyActive({KitchenLineStatus::ready, KitchenLineStatus::staged}))
            set(filled, kGreen, kCardIconRoomService, t.serveOut(), serve);
        else
            set(disabled, 0, kCardIconHourglass, t.waitingForKitchen(), none);
    } else if (in.order.status == KitchenOrderStatus::ready) {
        set(filled, kGreen, kCardIconRoomService, t.serve(), serve);
    } else if (!in.stationFilter || !b.doneHere) {
        set(QStringLiteral("outlined"), kGreen, kCardIconDoubleCheck, t.allDone(), QStringLiteral("allDone"));
    } else {
        set(disabled, 0, kCardIconHourglass, t.waitingForOtherStations(), none);
    }
    return button;
}

} // namespace kds_order_card_detail

// Returns just the values that change with time, so a tick of the clock need not rebuild the whole
// card. It uses the same colour and label functions as the full view, so both agree for the same
// `now`; a card that is not new keeps its neutral border.
QVariantMap kdsOrderCardKlok(const QDateTime& createdAt, const QDateTime& now, int warnSeconds,
                             int lateSeconds, bool isNew) {
    const QColor urgency = kdsCardUrgencyColor(createdAt, now, warnSeconds, lateSeconds);
    return QVariantMap{
        {QStringLiteral("elapsed"), kdsCardElapsedLabel(createdAt, now)},
        {QStringLiteral("headColor"), kds_order_card_detail::colourText(urgency)},
        {QStringLiteral("borderColor"),
         isNew ? kds_order_card_detail::colourText(urgency) : QStringLiteral("outline")},
    };
}

// Replaces the alpha of the colour, whatever it was, so that the surface beneath shows through; a
// dark theme gets the stronger tint. The conversion to RGB comes first, so the result has that
// form for any input colour.
QColor kdsKleurTint(const QColor& colour, bool dark) {
    QColor tint = colour.toRgb();
    tint.setAlphaF(dark ? 0.30f : 0.16f);
    return tint;
}

// Adapts a group colour for use as text. It moves towards white on a dark theme and towards black
// on a light theme when it is too bright; otherwise it is returned unchanged.
QColor kdsKleurTekst(const QColor& colour, bool dark) {
    const QColor c = colour.toRgb();
    // Undoes the sRGB transfer curve. Luminance has to be summed over linear light, not over the
    // stored channel values.
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // Relative luminance from 0 (black) to 1 (white), with green weighing most. Pure yellow gives
    // 0.2126 + 0.7152 = 0.9278, pure blue only 0.0722.
    const double luminance =
        0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    // Moves each channel the fraction `by` of the way to `target`, and the alpha the same fraction
    // towards opaque. A channel of 0.4 going halfway to 1.0 becomes 0.7.
    const auto mix = [&](double target, double by) {
        const auto towards = [&](double v) { return v + (target - v) * by; };
        return QColor::fromRgbF(
            static_cast<float>(towards(c.redF())), static_cast<float>(towards(c.greenF())),
            static_cast<float>(towards(c.blueF())), static_cast<float>(c.alphaF() + (1.0 - c.alphaF()) * by));
    };
    // Very dark colours are lightened by half, others by 30 percent. Pure blue, at 0.0722, falls
    // below 0.12 and becomes (0.5, 0.5, 1).
    if (dark)
        return mix(1.0, luminance < 0.12 ? 0.5 : 0.3);
    // Pure yellow, at 0.9278, is darkened to (0.65, 0.65, 0).
    if (luminance > 0.35)
        return mix(0.0, 0.35);
    return c;
}

QColor kdsCardUrgencyColor(const QDateTime& createdAt, const QDateTime& now, int warnSeconds,
                           int lateSeconds) {
    using namespace kds_order_card_detail;
    // Whole seconds, with the fraction cut off: 299.9 seconds still count as 299.
    const qint64 elapsed = createdAt.msecsTo(now) / 1000;
    // Late is tested first, so red wins if the late limit is not above the warning limit. With
    // limits 300 and 600, 299 seconds is green, 300 orange and 600 red.
    if (elapsed >= lateSeconds)
        return fromArgb(kRed);
    if (elapsed < warnSeconds)
        return fromArgb(kGreen);
    return fromArgb(kOrange);
}

QString kdsCardElapsedLabel(const QDateTime& createdAt, const QDateTime& now) {
    // A creation time ahead of `now`, as with clocks that differ, shows as "0:00" instead of a
    // negative time.
    const qint64 micros = std::max<qint64>(0, createdAt.msecsTo(now)) * 1000;
    // Minutes are not carried into hours, so 75 minutes shows as "75:00". An elapsed time of 125.4
    // seconds gives 2 minutes and 5 seconds, shown as "2:05".
    const qint64 minutes = micros / 60'000'000;
    const qint64 seconds = (micros / 1'000'000) % 60;
    return QString::number(minutes) + QLatin1Char(':') +
           QStringLiteral("%1").arg(seconds, 2, 10, QLatin1Char('0'));
}

// Tells whether a line needs no more work in the given mode, which is what lets a section
// collapse. The later in the process the mode works, the further a line must have come.
bool kdsCardLineDone(const KitchenLine& line, const QString& bumpMode) {
    // A cancelled line is never done, whatever status it had before.
    if (line.cancelled)
        return false;
    const KitchenLineStatus s = line.status;
    if (bumpMode == QStringLiteral("pass") || bumpMode == QStringLiteral("runner"))
        return s == KitchenLineStatus::served;
    if (bumpMode == QStringLiteral("expedite"))
        return s == KitchenLineStatus::staged || s == KitchenLineStatus::served;
    return s == KitchenLineStatus::ready || s == KitchenLineStatus::staged || s == KitchenLineStatus::served;
}

// Builds the complete map for one card. The Build must be filled before the helpers are called,
// because they read its line lists and flags and do not compute these themselves.
QVariantMap kdsOrderCardView(const KdsOrderCardInputs& inputs) {
    using namespace kds_order_card_detail;
    const KitchenOrder& order = inputs.order;
    const KdsStrings& t = inputs.strings;

    // Line selection.
    Build b{inputs, {}, {}, 0, false, false};
    int active = 0;
    for (const KitchenLine& line : order.lines) {
        // Without a station filter every line counts as being here, which also makes the number of
        // lines elsewhere 0.
        const bool here = !inputs.stationFilter || line.stationId == *inputs.stationFilter;
        if (line.cancelled) {
            if (here)
                b.cancelledShown.push_back(line);
            // Cancelled lines are skipped before the count, so a cancelled line at another station
            // does not show up as work elsewhere.
            continue;
        }
        ++active;
        if (here)
            b.shown.push_back(line);
    }
    // Five active lines of which three are shown leave two elsewhere.
    b.otherStations = active - static_cast<int>(b.shown.size());
    // The test for an empty order is needed because all_of would otherwise report an order without
    // lines as consisting of returns.
    b.allReturns = !order.lines.empty() &&
                   std::all_of(order.lines.begin(), order.lines.end(),
                               [](const KitchenLine& line) { return isKitchenRetourRegel(line); });
    // Uses fixed statuses and not kdsCardLineDone, so this flag does not depend on the bump mode.
    b.doneHere = !b.shown.empty() && std::all_of(b.shown.begin(), b.shown.end(), [](const KitchenLine& line) {
        return line.status == KitchenLineStatus::ready || line.status == KitchenLineStatus::staged ||
               line.status == KitchenLineStatus::served;
    });
    // Only the number of different courses matters here: more than one forces course headings
    // further down.
    std::set<int> courses;
    for (const KitchenLine& line : b.shown)
        courses.insert(line.courseNumber);

    const QColor urgency =
        kdsCardUrgencyColor(order.createdAt, inputs.now, inputs.warnSeconds, inputs.lateSeconds);
    const double scale = inputs.textScale;

    QVariantMap view;
    view.insert(QStringLiteral("orderId"), order.kitchenOrderId);
    view.insert(QStringLiteral("objectName"), QStringLiteral("kds-order-card-") + order.kitchenOrderId);
    view.insert(QStringLiteral("width"), inputs.width);
    // The separate flag is needed because maxHeight is written as 0.0 when there is no limit.
    view.insert(QStringLiteral("hasMaxHeight"), inputs.maxHeight.has_value());
    view.insert(QStringLiteral("maxHeight"), inputs.maxHeight.value_or(0.0));
    view.insert(QStringLiteral("textScale"), scale);
    view.insert(QStringLiteral("fontTitle"), 20 * scale);
    view.insert(QStringLiteral("fontElapsed"), 24 * scale);
    view.insert(QStringLiteral("fontInfo"), 14 * scale);
    view.insert(QStringLiteral("fontLine"), 17 * scale);
    view.insert(QStringLiteral("fontDetail"), 14 * scale);
    view.insert(QStringLiteral("fontSection"), 13 * scale);
    view.insert(QStringLiteral("fontButton"), 16 * scale);
    view.insert(QStringLiteral("readOnly"), inputs.readOnly);
    view.insert(QStringLiteral("isNew"), inputs.isNew);
    view.insert(QStringLiteral("borderWidth"), inputs.isNew ? 3 : 1);
    view.insert(QStringLiteral("borderColor"),
                inputs.isNew ? colourText(urgency) : QStringLiteral("outline"));
    view.insert(QStringLiteral("background"), QStringLiteral("surfaceContainerLow"));
    view.insert(QStringLiteral("head"), headView(b, urgency));
    view.insert(QStringLiteral("band"), bandView(b));

    QVariantMap banner;
    banner.insert(QStringLiteral("shown"), order.status == KitchenOrderStatus::cancelled);
    banner.insert(QStringLiteral("icon"), icon(kCardIconCancel));
    // The text is filled in even when the banner is hidden; `shown` alone decides whether it
    // counts.
    banner.insert(QStringLiteral("text"), b.allReturns ? t.retourBanner() : t.geannuleerdBanner());
    view.insert(QStringLiteral("cancelBanner"), banner);

    QVariantMap note;
    note.insert(QStringLiteral("shown"), hasText(order.note));
    note.insert(QStringLiteral("icon"), icon(kCardIconNote));
    note.insert(QStringLiteral("text"), order.note.value_or(QString()));
    note.insert(QStringLiteral("color"), QStringLiteral("tertiary"));
    view.insert(QStringLiteral("note"), note);

    QVariantList sections;
    QVariantList lines;
    // Grouping by category takes precedence, also with several courses. Without a chosen grouping,
    // lines of more than one course are still split by course. Either `sections` or `lines` is
    // filled, never both, so no line appears twice.
    if (inputs.lineGrouping == QStringLiteral("category")) {
        sections = categorySections(b);
    } else if (inputs.lineGrouping == QStringLiteral("course") || courses.size() > 1) {
        sections = courseSections(b);
    } else {
        for (const KitchenLine& line : b.shown)
            lines.append(tileView(b, line, lineAccent(b, line), true, true));
    }
    view.insert(QStringLiteral("sections"), sections);
    view.insert(QStringLiteral("lines"), lines);
    QVariantList cancelledLines;
    // Without accent, tint or actions: a cancelled line is shown for information only.
    for (const KitchenLine& line : b.cancelledShown)
        cancelledLines.append(tileView(b, line, std::nullopt, false, false));
    view.insert(QStringLiteral("cancelledLines"), cancelledLines);

    QVariantMap elsewhere;
    elsewhere.insert(QStringLiteral("shown"), b.otherStations > 0);
    elsewhere.insert(QStringLiteral("text"),
                     b.otherStations > 0 ? t.elsewhereLines(b.otherStations) : QString());
    elsewhere.insert(QStringLiteral("showEye"), inputs.hasOpenFullTicket);
    elsewhere.insert(QStringLiteral("eyeIcon"), icon(kCardIconEye));
    view.insert(QStringLiteral("elsewhere"), elsewhere);

    view.insert(QStringLiteral("button"), buttonView(b));
    return view;
}

// Decides how an icon and a text share a width. The icon gives way first; only when the text alone
// is still too wide is it scaled down.
KdsPasvorm kdsPasvorm(double breedte, double icoon, double tekst, double tussenruimte) {
    breedte = std::max(0.0, breedte);
    tekst = std::max(0.0, tekst);
    KdsPasvorm pasvorm;
    // The icon shows only if icon, gap and text fit at full size, so it never causes the text to
    // shrink.
    pasvorm.icoonZichtbaar = icoon > 0 && icoon + tussenruimte + tekst <= breedte;
    // Here `tekst` is larger than a width of at least 0, so the division is never by zero. A text
    // of 120 in a width of 90 asks for scale 0.75, but the scale does not go below
    // kKdsKaartMinSchaal.
    if (tekst > breedte)
        pasvorm.schaal = std::max(kKdsKaartMinSchaal, breedte / tekst);
    return pasvorm;
}

// Divides the head's width in order of importance: the timer, the icon if it fits, the title, and
// what is left for the order number.
KdsKaartKopIndeling kdsKaartKopIndeling(double breedte, double icoon, double titel, double ordernummer,
                                        double tijd, double tussenruimte) {
    KdsKaartKopIndeling indeling;
    // The timer and a title as short as a table number (up to the timer's width), whole: without the icon,
    // then smaller. A longer title is cut at that scale.
    const double kern = std::clamp(titel, 0.0, std::max(0.0, tijd)) + std::max(0.0, tijd);
    const KdsPasvorm pasvorm = kdsPasvorm(breedte - tussenruimte, icoon, kern, tussenruimte);
    indeling.icoonZichtbaar = pasvorm.icoonZichtbaar;
    indeling.schaal = pasvorm.schaal;
    // A hidden icon must not take up room in the sums below.
    if (!pasvorm.icoonZichtbaar)
        icoon = 0;
    titel *= pasvorm.schaal;
    ordernummer *= pasvorm.schaal;
    tijd *= pasvorm.schaal;
    // At full scale, width 300, timer 60, gap 8 and a visible icon of 20 leave 300 - 60 - 8 - 28 =
    // 204. A title of 80 takes 80 + 8, leaving 116 for the order number.
    double rest = std::max(0.0, breedte) - std::max(0.0, tijd) - tussenruimte;
    if (icoon > 0)
        rest -= icoon + tussenruimte;
    // A title wider than the room left is limited to that room; without room its width is 0.
    indeling.titelBreedte = std::clamp(titel, 0.0, std::max(0.0, rest));
    rest -= indeling.titelBreedte + tussenruimte;
    // Below the minimum width the order number is left out altogether. Above it, the number gets
    // its own width or what remains, whichever is smaller.
    if (ordernummer > 0 && rest >= kKdsKaartOrdernummerMin) {
        indeling.ordernummerZichtbaar = true;
        indeling.ordernummerBreedte = std::min(ordernummer, rest);
    }
    return indeling;
}

// Estimates the card's height from its map alone, without laying it out. Each text counts as one
// row however long it is, so wrapped text makes the real card higher. The fixed amounts stand for
// paddings and gaps and have to follow the card's layout.
double kdsKaartHoogteSchatting(const QVariantMap& view) {
    // A row of text is taken as 1.3 times the font size. A missing key reads as 0 and then adds no
    // text height.
    const auto font = [&](const char* key) { return view.value(QLatin1String(key)).toDouble() * 1.3; };
    const auto map = [&](const char* key) { return view.value(QLatin1String(key)).toMap(); };
    const auto tileHoogte = [&](const QVariantMap& tile) {
        // At text scale 1 the line font gives 17 * 1.3 = 22.1, so the minimum of 24 applies and a
        // plain tile is 32 high. One modifier adds 14 * 1.3 + 2 = 20.2.
        double h = 8 + std::max(24.0, font("fontLine"));
        const int extra = static_cast<int>(tile.value(QStringLiteral("modifiers")).toStringList().size()) +
                          (tile.value(QStringLiteral("notes")).toString().isEmpty() ? 0 : 1) +
                          (tile.value(QStringLiteral("hold")).toString().isEmpty() ? 0 : 1);
        return h + extra * (font("fontDetail") + 2);
    };
    const QVariantMap head = map("head");
    double hoogte = 16 + font("fontTitle");
    if (!head.value(QStringLiteral("info")).toString().isEmpty() ||
        !head.value(QStringLiteral("customer")).toString().isEmpty())
        hoogte += 2 + font("fontInfo");
    for (const char* band : {"band", "cancelBanner"})
        if (map(band).value(QStringLiteral("shown")).toBool())
            hoogte += 10 + font("fontSection");
    double regels = 8 + 4;
    // Counts the blocks stacked in the line area, for the gaps between them; a whole section is
    // one block.
    int items = 0;
    if (map("note").value(QStringLiteral("shown")).toBool()) {
        regels += font("fontDetail");
        ++items;
    }
    for (const QVariant& section : view.value(QStringLiteral("sections")).toList()) {
        const QVariantMap s = section.toMap();
        // A section with a colour takes 8 more than one without.
        regels += 10 + font("fontSection") + (s.value(QStringLiteral("hasColor")).toBool() ? 8 : 0);
        for (const QVariant& tile : s.value(QStringLiteral("tiles")).toList())
            regels += tileHoogte(tile.toMap()) + 2;
        ++items;
    }
    for (const char* list : {"lines", "cancelledLines"})
        for (const QVariant& tile : view.value(QLatin1String(list)).toList()) {
            regels += tileHoogte(tile.toMap());
            ++items;
        }
    if (map("elsewhere").value(QStringLiteral("shown")).toBool()) {
        regels += 6 + font("fontSection");
        ++items;
    }
    // One gap less than there are blocks; the lower bound keeps an empty card from getting a
    // negative gap.
    regels += std::max(0, items - 1) * 4;
    // The border counts at top and bottom. At scale 1, a card with one plain line, no details and
    // border 1 comes to 42 + 44 + 2 = 88, and to 156 with the button.
    hoogte += regels + 2 * view.value(QStringLiteral("borderWidth")).toDouble();
    if (map("button").value(QStringLiteral("shown")).toBool())
        hoogte += 52 + 16;
    if (view.value(QStringLiteral("hasMaxHeight")).toBool())
        hoogte = std::min(hoogte, view.value(QStringLiteral("maxHeight")).toDouble());
    return hoogte;
}

// The line area takes its natural height, but no more than the card's limit leaves after the fixed
// parts. With limit 400 and fixed parts of 150, lines of 300 get 250. If the fixed parts alone
// exceed the limit the result is 0.
double kdsKaartRegelsHoogte(double natuurlijk, double vast, std::optional<double> maxHoogte) {
    const double lines = std::max(0.0, natuurlijk);
    if (!maxHoogte)
        return lines;
    return std::clamp(*maxHoogte - vast, 0.0, lines);
}

// Gives the new scroll offset for a wheel event, or nothing when the lines would not move: no
// scrolling, no vertical delta, or already at that end.
std::optional<double> kdsKaartWielOffset(bool scrollt, double offset, double inhoud, double hoogte,
                                         double angleDeltaY) {
    const double eind = std::max(0.0, inhoud - hoogte);
    if (!scrollt || angleDeltaY == 0 || eind <= 0)
        return std::nullopt;
    // Qt reports 120 for one notch of an ordinary wheel, positive when turned away from the user,
    // so the delta is subtracted to scroll towards the start. Smaller deltas move a proportional
    // part of the step.
    const double doel = std::clamp(offset - angleDeltaY / 120.0 * kKdsKaartWielStap, 0.0, eind);
    // Compares with the offset brought within range. At offset 310 with an end of 300, a notch
    // downwards gives 300 on both sides and counts as no movement.
    if (doel == std::clamp(offset, 0.0, eind))
        return std::nullopt;
    return doel;
}

KdsKaartRegelsMaat::KdsKaartRegelsMaat(QObject* parent) : QObject(parent) {}

// Returns -1 for no movement, which cannot be mistaken for an offset because real offsets are 0 or
// more.
double KdsKaartRegelsMaat::wielOffset(double offset, double inhoud, double hoogte, double angleDeltaY) const {
    return kdsKaartWielOffset(scrollt(), offset, inhoud, hoogte, angleDeltaY).value_or(-1);
}

// The value is stored before the signal, so a receiver that reads hoogte() or scrollt() gets the
// new result. An unchanged value sends no signal, which ends a chain of bindings that writes the
// same value back.
void KdsKaartRegelsMaat::setNatuurlijkeHoogte(double hoogte) {
    if (hoogte == _natuurlijk)
        return;
    _natuurlijk = hoogte;
    Q_EMIT changed();
}

void KdsKaartRegelsMaat::setVasteHoogte(double hoogte) {
    if (hoogte == _vast)
        return;
    _vast = hoogte;
    Q_EMIT changed();
}

void KdsKaartRegelsMaat::setBegrensd(bool begrensd) {
    if (begrensd == _begrensd)
        return;
    _begrensd = begrensd;
    Q_EMIT changed();
}

// The limit is kept even while the area is not limited; it takes effect once setBegrensd(true) is
// called, in either order.
void KdsKaartRegelsMaat::setMaxHoogte(double hoogte) {
    if (hoogte == _max)
        return;
    _max = hoogte;
    Q_EMIT changed();
}

// Computed on each call from the stored measures, so there is no cached height to keep up to date.
// The flag decides whether _max is passed on as a limit.
double KdsKaartRegelsMaat::hoogte() const {
    return kdsKaartRegelsHoogte(_natuurlijk, _vast, _begrensd ? std::optional<double>(_max) : std::nullopt);
}

// Scrolling needs a limit that actually cuts off lines. If the fixed parts use up the whole limit,
// the height is 0 and any line at all makes this true.
bool KdsKaartRegelsMaat::scrollt() const {
    return _begrensd && _natuurlijk > hoogte();
}

} // namespace venquil
