/*
 * Builds kitchen orders with the helpers from kds_test_orders, turns them into card view maps with
 * kdsOrderCardView and checks the values that a card would draw. Data runs one way: an order goes
 * into KdsOrderCardInputs, a test adjusts filters, modes or callbacks there, and the resulting
 * QVariantMap is read through the small lookup helpers. Because the view is a snapshot, a test has
 * to call kdsOrderCardView again after changing its inputs. The later tests check the free layout
 * functions for scrolling, row fitting and height, some of them together with the setter-based
 * measuring objects that must give the same numbers. The open or closed state of sections outlives
 * a single view and is kept by KdsCardSectionState, which is synced with the sections of each new
 * view.
 */
#include "app/kds/kds_card_section_state.h"
#include "app/kds/kds_order_card.h"

#include "app/kds/kds_test_orders.h"
#include "support/qstring_print.h"

#include <QVariantList>

#include <algorithm>
#include <optional>

#include <gtest/gtest.h>

using namespace venquil;

namespace kds_card_view_test {

using namespace venquil::kds_test_orders;

// A missing key yields an invalid QVariant and therefore an empty map, so reads from the result
// give empty strings, false or 0 instead of failing.
QVariantMap part(const QVariantMap& view, const char* key) {
    return view.value(QString::fromLatin1(key)).toMap();
}

// A missing key gives an empty list here. Callers that go on with at(0) therefore rely on the list
// having entries, since QList::at does not accept an index out of range.
QVariantList list(const QVariantMap& view, const char* key) {
    return view.value(QString::fromLatin1(key)).toList();
}

// Colours are compared through this function too, as strings: either a hex value in the form
// argb() produces or a name such as "outline" or "mutedText".
QString text(const QVariantMap& map, const char* key) {
    return map.value(QString::fromLatin1(key)).toString();
}

// Takes 64 bits because values such as 0xFFC62828 do not fit a signed 32-bit int; the cast brings
// them back to QRgb. fromRgba keeps the alpha byte, which the QColor constructor for a QRgb would
// ignore, so 0xFFC62828 becomes "#ffc62828".
QString argb(qint64 value) {
    return QColor::fromRgba(static_cast<QRgb>(value)).name(QColor::HexArgb);
}

// The line ids of a list of tiles.
QStringList tileIds(const QVariantList& tiles) {
    // The order of the tiles is kept, so comparing the result checks the sequence on the card as
    // well as which lines are present.
    QStringList ids;
    for (const QVariant& tile : tiles)
        ids.append(tile.toMap().value(QStringLiteral("lineId")).toString());
    return ids;
}

QStringList sectionTitles(const QVariantMap& view) {
    // Titles come back in display order, which lets the grouping tests check sorting and naming in
    // one comparison.
    QStringList titles;
    for (const QVariant& section : list(view, "sections"))
        titles.append(section.toMap().value(QStringLiteral("title")).toString());
    return titles;
}

// The title is the table when there is one, otherwise the order number, otherwise the source
// reference. The suffix is filled only beside a table, because without one the order number
// already serves as the title.
TEST(KdsCardView, HeadShowsTitleOrderNumberAndTheSecondRow) {
    struct Case {
        const char* name;
        std::optional<QString> table;
        QString sourceRef;
        std::optional<QString> orderNo;
        QString title;
        QString suffix;
    };
    // An explicit order number wins over the reference: "12-345" alone gives 345, but with B9
    // present the suffix is B9. The reference counts only when it starts with the table and a
    // dash, so "120-1" gives nothing for table 12 although it begins with "12", and "12-" has
    // nothing left to show.
    const Case cases[] = {
        {"table with number in the reference", QStringLiteral("12"), QStringLiteral("12-345"), std::nullopt,
         QStringLiteral("12"), QStringLiteral("ORDER: 345")},
        {"table with an order number", QStringLiteral("12"), QStringLiteral("12-345"), QStringLiteral("B9"),
         QStringLiteral("12"), QStringLiteral("ORDER: B9")},
        {"table, reference of another table", QStringLiteral("12"), QStringLiteral("120-1"), std::nullopt,
         QStringLiteral("12"), QString()},
        {"table, nothing after the dash", QStringLiteral("12"), QStringLiteral("12-"), std::nullopt,
         QStringLiteral("12"), QString()},
        {"counter with an order number", std::nullopt, QStringLiteral("BON-1"), QStringLiteral("A17"),
         QStringLiteral("ORDER: A17"), QString()},
        {"no table, no number", std::nullopt, QStringLiteral("KP 0042"), std::nullopt,
         QStringLiteral("KP 0042"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitchenOrder order = kdsOrder(QStringLiteral("o1"), 60, c.sourceRef);
        order.tableRef = c.table;
        order.orderNoRef = c.orderNo;
        const QVariantMap head = part(kdsOrderCardView(kdsCardInputs(order)), "head");
        EXPECT_EQ(text(head, "title"), c.title);
        EXPECT_EQ(text(head, "orderNoSuffix"), c.suffix);
        // The icon belongs to the table, so it must be absent exactly when the title comes from an
        // order number or a reference.
        EXPECT_EQ(text(head, "tableIcon").isEmpty(), !c.table.has_value());
        // These orders get no covers, waiter or till name here, and the second row must then be
        // empty, without loose separators.
        EXPECT_EQ(text(head, "info"), QString());
    }

    // The second argument is the age in seconds at the moment of the redraw: 75 seconds must read
    // as 1:15 below.
    KitchenOrder order = kdsOrder(QStringLiteral("o2"), 75);
    order.covers = 4;
    order.waiterRef = QStringLiteral("Sanne");
    order.customerRef = QStringLiteral("Jansen");
    KdsOrderCardInputs inputs = kdsCardInputs(order);
    QVariantMap head = part(kdsOrderCardView(inputs), "head");
    // The second row joins the parts that are present with a middle dot. The customer has a field
    // of its own and must not end up in this row.
    EXPECT_EQ(text(head, "info"), QStringLiteral("4p \u00B7 Sanne"));
    EXPECT_EQ(text(head, "customer"), QStringLiteral("Jansen"));
    EXPECT_EQ(text(head, "elapsed"), QStringLiteral("1:15"));
    EXPECT_FALSE(head.value(QStringLiteral("tappable")).toBool());
    inputs.order.machineRef = QStringLiteral("Kassa 2");
    // This flag is what makes the head tappable; without a handler for opening the full ticket a
    // touch would have nothing to do.
    inputs.hasOpenFullTicket = true;
    head = part(kdsOrderCardView(inputs), "head");
    EXPECT_EQ(text(head, "info"), QStringLiteral("4p \u00B7 Sanne \u00B7 Kassa 2"));
    EXPECT_TRUE(head.value(QStringLiteral("tappable")).toBool());
}

TEST(KdsCardView, UrgencyAndElapsedTimeFollowTheThresholds) {
    // Ages are in milliseconds while the thresholds are in seconds, so a warn value of 480 is
    // reached at an age of 480'000.
    struct Case {
        qint64 ageMs;
        int warn;
        int late;
        qint64 colour;
        const char* label;
    };
    // Both thresholds are inclusive and the label drops part seconds: 479'999 ms is still green
    // and reads 7:59, and one millisecond later the card is orange at 8:00. Minutes are not
    // carried into hours, so 3'600'000 ms reads 60:00.
    const Case cases[] = {
        {479'000, 480, 720, 0xFF2E7D32, "7:59"},
        {479'999, 480, 720, 0xFF2E7D32, "7:59"},
        {480'000, 480, 720, 0xFFEF6C00, "8:00"},
        {719'000, 480, 720, 0xFFEF6C00, "11:59"},
        {720'000, 480, 720, 0xFFC62828, "12:00"},
        {3'600'000, 480, 720, 0xFFC62828, "60:00"},
        {75'000, 480, 720, 0xFF2E7D32, "1:15"},
        {0, 480, 720, 0xFF2E7D32, "0:00"},
        // A late threshold at or below the warn threshold: red from the late threshold on.
        {299'000, 600, 300, 0xFF2E7D32, "4:59"},
        {300'000, 600, 300, 0xFFC62828, "5:00"},
        // A ticket stamped after the moment of the redraw (the clock was set back) reads 0:00.
        {-75'000, 480, 720, 0xFF2E7D32, "0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Subtracting the age places the creation time before kdsNow(); a negative age places it
        // after, which gives the row with the clock set back.
        const QDateTime created = kdsNow().addMSecs(-c.ageMs);
        EXPECT_EQ(kdsCardUrgencyColor(created, kdsNow(), c.warn, c.late).rgba(), static_cast<QRgb>(c.colour));
        EXPECT_EQ(kdsCardElapsedLabel(created, kdsNow()), QString::fromLatin1(c.label));
    }

    // The head takes the colour; the border only while the ticket is new.
    KdsOrderCardInputs inputs = kdsCardInputs(kdsOrder(QStringLiteral("o1"), 720));
    // At 720 seconds the ticket is late, so the head is red, yet the border stays thin and
    // neutral. Only isNew changes between the two views, which ties the width of 3 and the urgency
    // colour of the border to that flag.
    QVariantMap view = kdsOrderCardView(inputs);
    EXPECT_EQ(text(part(view, "head"), "color"), argb(0xFFC62828));
    EXPECT_EQ(view.value(QStringLiteral("borderWidth")).toInt(), 1);
    EXPECT_EQ(text(view, "borderColor"), QStringLiteral("outline"));
    inputs.isNew = true;
    view = kdsOrderCardView(inputs);
    EXPECT_EQ(view.value(QStringLiteral("borderWidth")).toInt(), 3);
    EXPECT_EQ(text(view, "borderColor"), argb(0xFFC62828));
}

TEST(KdsCardView, ServiceBandAndCancellationBanner) {
    // The mode is a plain C string so that an empty one can stand for an order without a service
    // mode. The colour is compared only in rows where the band is shown.
    struct Case {
        const char* mode;
        bool table;
        bool shown;
        qint64 colour;
        QString label;
        bool online;
    };
    const KdsStrings nl;
    // A table hides the band for plain "eat_in" only: the same mode without a table shows it, and
    // delivery shows it even at a table. "online_eat_in" at a table keeps the band to mark the
    // online order but leaves the label empty.
    const Case cases[] = {
        {"online_delivery", false, true, 0xFF6A1B9A, nl.badgeDelivery(), true},
        {"delivery", true, true, 0xFF6A1B9A, nl.badgeDelivery(), false},
        {"take_away", false, true, 0xFF00695C, nl.badgeTakeAway(), false},
        {"online_eat_in", true, true, 0xFF283593, QString(), true},
        {"eat_in", true, false, 0, QString(), false},
        {"eat_in", false, true, 0xFF455A64, nl.badgeEatIn(), false},
        {"", false, false, 0, QString(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.table ? " at a table" : ""));
        KitchenOrder order = kdsOrder(QStringLiteral("o1"));
        // An empty mode leaves serviceMode as kdsOrder made it, so the last row covers an order on
        // which no mode was set rather than one with an empty text.
        if (*c.mode)
            order.serviceMode = QString::fromLatin1(c.mode);
        if (c.table)
            order.tableRef = QStringLiteral("5");
        const QVariantMap band = part(kdsOrderCardView(kdsCardInputs(order)), "band");
        EXPECT_EQ(band.value(QStringLiteral("shown")).toBool(), c.shown);
        if (c.shown) {
            EXPECT_EQ(text(band, "color"), argb(c.colour));
        }
        EXPECT_EQ(text(band, "label"), c.label);
        EXPECT_EQ(band.value(QStringLiteral("online")).toBool(), c.online);
        // The text is present in the map even when online is false; the separate online flag
        // decides whether it applies.
        EXPECT_EQ(text(band, "onlineLabel"), QStringLiteral("ONLINE"));
    }

    // The banner speaks of a return when the cancelled line's notes mark it as one. Here the order
    // has a single line, and its notes begin with "Retour:".
    KitchenLine retour = kdsCancelledLine(QStringLiteral("o1"), QStringLiteral("x1"));
    retour.notes = QStringLiteral("Retour: te koud");
    KitchenOrder order = kdsOrder(QStringLiteral("o1"), 60, QStringLiteral("T1"), {retour});
    order.status = KitchenOrderStatus::cancelled;
    QVariantMap banner = part(kdsOrderCardView(kdsCardInputs(order)), "cancelBanner");
    EXPECT_TRUE(banner.value(QStringLiteral("shown")).toBool());
    EXPECT_EQ(text(banner, "text"), QStringLiteral("RETOUR VAN DE KASSA"));
    // The second argument picks the language of the strings. The order is unchanged, so only the
    // wording may differ from the Dutch banner above.
    EXPECT_EQ(
        text(part(kdsOrderCardView(kdsCardInputs(order, QStringLiteral("en"))), "cancelBanner"), "text"),
        QStringLiteral("RETURN FROM THE TILL"));

    // One cancelled line without the return note is enough to fall back to the general
    // cancellation text, even though the first line still carries it.
    order.lines.push_back(kdsCancelledLine(QStringLiteral("o1"), QStringLiteral("x2")));
    EXPECT_EQ(text(part(kdsOrderCardView(kdsCardInputs(order)), "cancelBanner"), "text"),
              QStringLiteral("GEANNULEERD DOOR DE KASSA"));
    // An order without lines must not count as a return on the ground that none of its lines
    // contradicts it; it gets the general text.
    order.lines.clear();
    EXPECT_EQ(text(part(kdsOrderCardView(kdsCardInputs(order)), "cancelBanner"), "text"),
              QStringLiteral("GEANNULEERD DOOR DE KASSA"));
    // The banner depends on the status of the order, so setting the status back hides it.
    order.status = KitchenOrderStatus::received;
    EXPECT_FALSE(part(kdsOrderCardView(kdsCardInputs(order)), "cancelBanner").value("shown").toBool());
}

TEST(KdsCardView, StationFilterSelectsLinesAndCountsTheOthers) {
    const QString id = QStringLiteral("o1");
    // Two lines for "frituur", two for "grill" and one for "koud". The stations alternate, so a
    // filtered list also shows that the original order survives the selection.
    std::vector<KitchenLine> lines = {
        kdsCardLine(id, QStringLiteral("a"), QStringLiteral("Friet"), QStringLiteral("frituur")),
        kdsCardLine(id, QStringLiteral("b"), QStringLiteral("Steak"), QStringLiteral("grill")),
        kdsCardLine(id, QStringLiteral("c"), QStringLiteral("Kroket"), QStringLiteral("frituur")),
        kdsCardLine(id, QStringLiteral("d"), QStringLiteral("Salade"), QStringLiteral("koud")),
        kdsCardLine(id, QStringLiteral("e"), QStringLiteral("Burger"), QStringLiteral("grill")),
    };
    // The cancelled line gets a station as well, because the filter has to apply to cancelled
    // lines in the same way as to the others.
    KitchenLine gone = kdsCancelledLine(id, QStringLiteral("x"));
    gone.stationId = QStringLiteral("grill");
    lines.push_back(gone);
    KdsOrderCardInputs inputs = kdsCardInputs(kdsOrder(id, 60, QStringLiteral("T1"), lines));

    // Without a filter the cancelled line is still kept apart from the normal lines, and there is
    // no remark about other stations since nothing is left out.
    QVariantMap view = kdsOrderCardView(inputs);
    EXPECT_EQ(tileIds(list(view, "lines")), (QStringList{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(tileIds(list(view, "cancelledLines")), (QStringList{"x"}));
    EXPECT_FALSE(part(view, "elsewhere").value(QStringLiteral("shown")).toBool());

    // Five normal lines minus the two for "frituur" leaves 3 elsewhere. The cancelled grill line
    // is hidden as well but not counted; otherwise the text would say 4.
    inputs.stationFilter = QStringLiteral("frituur");
    view = kdsOrderCardView(inputs);
    EXPECT_EQ(tileIds(list(view, "lines")), (QStringList{"a", "c"}));
    EXPECT_TRUE(list(view, "cancelledLines").isEmpty());
    QVariantMap elsewhere = part(view, "elsewhere");
    EXPECT_TRUE(elsewhere.value(QStringLiteral("shown")).toBool());
    EXPECT_EQ(text(elsewhere, "text"), QStringLiteral("+ 3 regel(s) op andere werkplekken"));
    EXPECT_FALSE(elsewhere.value(QStringLiteral("showEye")).toBool());

    inputs.stationFilter = QStringLiteral("grill");
    // The eye in the remark follows this flag, like the tappable head: it is offered only when the
    // full ticket can be opened.
    inputs.hasOpenFullTicket = true;
    view = kdsOrderCardView(inputs);
    EXPECT_EQ(tileIds(list(view, "cancelledLines")), (QStringList{"x"}));
    EXPECT_TRUE(part(view, "elsewhere").value(QStringLiteral("showEye")).toBool());
    // The cancelled line takes no touch, no accent and no tint.
    const QVariantMap cancelled = list(view, "cancelledLines").at(0).toMap();
    EXPECT_FALSE(cancelled.value(QStringLiteral("interactive")).toBool());
    EXPECT_EQ(text(cancelled, "background"), QStringLiteral("#00000000"));

    // With the filter still on "grill", moving the lines there brings the number elsewhere to 0,
    // and the remark must disappear rather than read "+ 0".
    for (KitchenLine& line : inputs.order.lines)
        line.stationId = QStringLiteral("grill");
    view = kdsOrderCardView(inputs);
    EXPECT_EQ(list(view, "lines").size(), 5);
    EXPECT_FALSE(part(view, "elsewhere").value(QStringLiteral("shown")).toBool());
}

TEST(KdsCardView, GroupsByCourse) {
    const QString id = QStringLiteral("o1");
    // The courses arrive as 2, 1, 2, 7, so the expected order 1, 2, 7 can only come from sorting.
    // Within a course the lines keep their order: h1 stays before h2.
    const std::vector<KitchenLine> lines = {
        kdsCardLine(id, QStringLiteral("h1"), QStringLiteral("Steak"), QStringLiteral("default"), 2),
        kdsCardLine(id, QStringLiteral("v1"), QStringLiteral("Soep"), QStringLiteral("default"), 1),
        kdsCardLine(id, QStringLiteral("h2"), QStringLiteral("Vis"), QStringLiteral("default"), 2),
        kdsCardLine(id, QStringLiteral("n1"), QStringLiteral("IJs"), QStringLiteral("default"), 7),
    };
    KdsOrderCardInputs inputs = kdsCardInputs(kdsOrder(id, 60, QStringLiteral("T1"), lines));

    QVariantMap view = kdsOrderCardView(inputs);
    // Lines are either in the flat list or in sections, never in both; several courses empty the
    // flat list here without lineGrouping being set.
    EXPECT_TRUE(list(view, "lines").isEmpty());
    // Courses 1 and 2 have built-in names, while 7 has none and falls back to its number. Titles
    // are shown in capitals.
    EXPECT_EQ(sectionTitles(view), (QStringList{"VOORGERECHT", "HOOFDGERECHT", "GANG 7"}));
    const QVariantMap main = list(view, "sections").at(1).toMap();
    EXPECT_EQ(tileIds(main.value(QStringLiteral("tiles")).toList()), (QStringList{"h1", "h2"}));
    // The full key starts with the order id, so the same course on two tickets has separate open
    // or closed state. The keyPart is the same text without that id.
    EXPECT_EQ(text(main, "key"), QStringLiteral("o1|gang|2"));
    EXPECT_EQ(text(main, "keyPart"), QStringLiteral("gang|2"));

    // Own names and the course order; equal keys by number.
    inputs.courseLabelFor = [](int course) -> std::optional<QString> {
        if (course == 7)
            return QStringLiteral("Koffie");
        return std::nullopt;
    };
    // Course 7 gets key 0 and moves to the front. Courses 1 and 2 both get 5, and the tie is
    // settled by their numbers.
    inputs.courseOrder = [](int course) { return course == 7 ? 0 : 5; };
    EXPECT_EQ(sectionTitles(kdsOrderCardView(inputs)),
              (QStringList{"KOFFIE", "VOORGERECHT", "HOOFDGERECHT"}));
    // Only built-in names follow the language. The name supplied by the callback stays "KOFFIE",
    // since it takes precedence over the strings.
    inputs.strings = KdsStrings(QStringLiteral("en"));
    EXPECT_EQ(sectionTitles(kdsOrderCardView(inputs)), (QStringList{"KOFFIE", "STARTER", "MAIN COURSE"}));

    // One course: a plain list under "auto", a single section under "course".
    inputs.order.lines = {lines[0], lines[2]};
    view = kdsOrderCardView(inputs);
    EXPECT_TRUE(list(view, "sections").isEmpty());
    EXPECT_EQ(tileIds(list(view, "lines")), (QStringList{"h1", "h2"}));
    inputs.lineGrouping = QStringLiteral("course");
    view = kdsOrderCardView(inputs);
    EXPECT_EQ(sectionTitles(view), (QStringList{"MAIN COURSE"}));
    EXPECT_TRUE(list(view, "lines").isEmpty());

    // A course the kitchen has reported ready shows the check, though its lines are not all done here.
    KitchenCourse course;
    // The course number links this status to the section. Its two lines are still pending, so the
    // check is shown from the reported status while collapsing, which depends on the lines
    // themselves, stays off.
    course.courseNumber = 2;
    course.status = KitchenOrderStatus::ready;
    inputs.order.courses = {course};
    const QVariantMap reported = list(kdsOrderCardView(inputs), "sections").at(0).toMap();
    EXPECT_TRUE(reported.value(QStringLiteral("showCheck")).toBool());
    EXPECT_FALSE(reported.value(QStringLiteral("collapsible")).toBool());
}

TEST(KdsCardView, GroupsByCategory) {
    const QString id = QStringLiteral("o1");
    // Category names are trimmed before grouping: " Snacks " and "Snacks" form one group, and a
    // name of only spaces joins the line without a category. The uncategorised line comes first so
    // that its place at the end cannot be an effect of input order.
    const std::vector<KitchenLine> lines = {
        kdsCardLine(id, QStringLiteral("z"), QStringLiteral("Cola"), QStringLiteral("default"), 0,
                    std::nullopt),
        kdsCardLine(id, QStringLiteral("a"), QStringLiteral("Friet"), QStringLiteral("default"), 0,
                    QStringLiteral(" Snacks ")),
        kdsCardLine(id, QStringLiteral("b"), QStringLiteral("Soep"), QStringLiteral("default"), 0,
                    QStringLiteral("soepen")),
        kdsCardLine(id, QStringLiteral("c"), QStringLiteral("Kroket"), QStringLiteral("default"), 0,
                    QStringLiteral("Snacks")),
        kdsCardLine(id, QStringLiteral("y"), QStringLiteral("Water"), QStringLiteral("default"), 0,
                    QStringLiteral("  ")),
    };
    KdsOrderCardInputs inputs = kdsCardInputs(kdsOrder(id, 60, QStringLiteral("T1"), lines));
    inputs.lineGrouping = QStringLiteral("category");

    QVariantMap view = kdsOrderCardView(inputs);
    // Equal order keys: by the lower-cased names; no category comes last.
    EXPECT_EQ(sectionTitles(view), (QStringList{"SNACKS", "SOEPEN", "OVERIG"}));
    const QVariantList sections = list(view, "sections");
    EXPECT_EQ(tileIds(sections.at(0).toMap().value(QStringLiteral("tiles")).toList()),
              (QStringList{"a", "c"}));
    EXPECT_EQ(tileIds(sections.at(2).toMap().value(QStringLiteral("tiles")).toList()),
              (QStringList{"z", "y"}));
    // The key uses the trimmed category in its own letter case, not the capitals of the title.
    // Lines without a category have an empty text after the bar.
    EXPECT_EQ(text(sections.at(0).toMap(), "keyPart"), QStringLiteral("groep|Snacks"));
    EXPECT_EQ(text(sections.at(2).toMap(), "keyPart"), QStringLiteral("groep|"));

    // "soepen" gets the lower key and moves to the front. Snacks and the lines without a category
    // tie at 2, and then the uncategorised group still comes last.
    inputs.categoryOrder = [](const std::optional<QString>& category) {
        return category == QStringLiteral("soepen") ? 1 : 2;
    };
    // The callback receives nullopt for the uncategorised group, so that group can be renamed as
    // well; it keeps its place even though "dranken" would sort before "snacks". Other groups fall
    // back to their own names.
    inputs.categoryLabelFor = [](const std::optional<QString>& category) -> std::optional<QString> {
        if (!category)
            return QStringLiteral("Dranken");
        return std::nullopt;
    };
    EXPECT_EQ(sectionTitles(kdsOrderCardView(inputs)), (QStringList{"SOEPEN", "SNACKS", "DRANKEN"}));
}

TEST(KdsCardView, DoneSectionsCollapseUnlessReadOnly) {
    // The three flags are the expected outcomes for the ready-like modes, for "expedite", and for
    // "pass" together with "runner".
    struct Case {
        KitchenLineStatus status;
        bool ready;
        bool expedite;
        bool pass;
    };
    // Each mode looks for a later step: ready, staged and served count as done in ready mode, only
    // staged and served in expedite, and only served in pass and runner. A cancelled line is not
    // done in any of them.
    const Case cases[] = {
        {KitchenLineStatus::pending, false, false, false},
        {KitchenLineStatus::inProgress, false, false, false},
        {KitchenLineStatus::onHold, false, false, false},
        {KitchenLineStatus::ready, true, false, false},
        {KitchenLineStatus::staged, true, true, false},
        {KitchenLineStatus::served, true, true, true},
        {KitchenLineStatus::cancelled, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kitchenLineStatusName(c.status).toStdString());
        const KitchenLine line =
            kdsLine(QStringLiteral("o"), QStringLiteral("l"), QStringLiteral("Friet"), 1, c.status);
        EXPECT_EQ(kdsCardLineDone(line, QStringLiteral("ready")), c.ready);
        EXPECT_EQ(kdsCardLineDone(line, QStringLiteral("served")), c.ready);
        // An unknown mode behaves as "ready", so an unexpected setting still gives a usable card.
        EXPECT_EQ(kdsCardLineDone(line, QStringLiteral("anders")), c.ready);
        EXPECT_EQ(kdsCardLineDone(line, QStringLiteral("expedite")), c.expedite);
        EXPECT_EQ(kdsCardLineDone(line, QStringLiteral("pass")), c.pass);
        EXPECT_EQ(kdsCardLineDone(line, QStringLiteral("runner")), c.pass);
    }

    const QString id = QStringLiteral("o1");
    std::vector<KitchenLine> lines;
    for (const char* lineId : {"h1", "h2", "h3"})
        lines.push_back(kdsCardLine(id, QString::fromLatin1(lineId), QStringLiteral("Steak"),
                                    QStringLiteral("default"), 2, std::nullopt, KitchenLineStatus::ready));
    KdsOrderCardInputs inputs = kdsCardInputs(kdsOrder(id, 60, QStringLiteral("T1"), lines));
    inputs.lineGrouping = QStringLiteral("course");
    // All three lines are ready in the ready mode, so the section may collapse. The collapsed
    // title carries the number of lines, as these are then out of sight.
    QVariantMap section = list(kdsOrderCardView(inputs), "sections").at(0).toMap();
    EXPECT_TRUE(section.value(QStringLiteral("collapsible")).toBool());
    EXPECT_TRUE(section.value(QStringLiteral("showCheck")).toBool());
    EXPECT_EQ(text(section, "collapsedTitle"), QStringLiteral("HOOFDGERECHT  (3)"));

    // The lines have not changed, but pass mode counts a line as done only when it is served, so
    // the same section may no longer collapse.
    inputs.bumpMode = QStringLiteral("pass");
    EXPECT_FALSE(list(kdsOrderCardView(inputs), "sections").at(0).toMap().value("collapsible").toBool());
    // The mode goes back to "ready" first, so the section would be collapsible again and only
    // readOnly can be what prevents it.
    inputs.bumpMode = QStringLiteral("ready");
    inputs.readOnly = true;
    section = list(kdsOrderCardView(inputs), "sections").at(0).toMap();
    EXPECT_FALSE(section.value(QStringLiteral("collapsible")).toBool());
    EXPECT_FALSE(section.value(QStringLiteral("showCheck")).toBool());
    EXPECT_FALSE(section.value(QStringLiteral("tiles")).toList().at(0).toMap().value("interactive").toBool());
    // A read-only card offers no action at all, so the button is hidden rather than shown as
    // disabled.
    EXPECT_FALSE(part(kdsOrderCardView(inputs), "button").value(QStringLiteral("shown")).toBool());
}

TEST(KdsCardView, OpenedSectionClosesAgainOnceItIsNoLongerDone) {
    const QString id = QStringLiteral("o1");
    std::vector<KitchenLine> lines;
    for (const char* lineId : {"h1", "h2"})
        lines.push_back(kdsCardLine(id, QString::fromLatin1(lineId), QStringLiteral("Steak"),
                                    QStringLiteral("default"), 2, std::nullopt, KitchenLineStatus::ready));
    KdsOrderCardInputs inputs = kdsCardInputs(kdsOrder(id, 60, QStringLiteral("T1"), lines));
    inputs.lineGrouping = QStringLiteral("course");
    // This object lives across redraws and stores its flags under the full section key. The view
    // itself only tells whether a section may collapse, not whether the user has opened it.
    KdsCardSectionState state;
    const QString key = QStringLiteral("o1|gang|2");

    state.sync(list(kdsOrderCardView(inputs), "sections"));
    // A section without a stored flag counts as collapsed when the second argument is true, so a
    // finished section closes by itself. toggle() then records the key as open.
    EXPECT_TRUE(state.isCollapsed(key, true));
    state.toggle(key);
    EXPECT_FALSE(state.isCollapsed(key, true));
    state.sync(list(kdsOrderCardView(inputs), "sections")); // a redraw keeps it open
    EXPECT_FALSE(state.isCollapsed(key, true));

    // A new pending line: no longer collapsible, and the flag is forgotten.
    inputs.order.lines.push_back(
        kdsCardLine(id, QStringLiteral("h3"), QStringLiteral("Vis"), QStringLiteral("default"), 2));
    // sync() is the step that drops the flag, because the section in the new view is no longer
    // collapsible. Skipping it at this point would leave the section open when it is finished
    // again.
    state.sync(list(kdsOrderCardView(inputs), "sections"));
    EXPECT_FALSE(state.isOpen(key));
    // Once h3 is ready the section can collapse again, and it starts out closed: the user's
    // earlier choice belonged to the previous finished state.
    inputs.order.lines.back().status = KitchenLineStatus::ready;
    state.sync(list(kdsOrderCardView(inputs), "sections"));
    EXPECT_TRUE(state.isCollapsed(key, true));

    // Two orders get an open section so that both outcomes show. retainOrders() takes order ids,
    // not section keys, and matches them with the part before the first bar: o1 is forgotten and
    // o2 stays open.
    state.toggle(key);
    state.toggle(QStringLiteral("o2|gang|1"));
    state.retainOrders({QStringLiteral("o2")});
    EXPECT_FALSE(state.isOpen(key));
    EXPECT_TRUE(state.isOpen(QStringLiteral("o2|gang|1")));
}

TEST(KdsCardView, BumpButtonFollowsTheBumpMode) {
    using S = KitchenLineStatus;
    // hasStageAll and hasServeStaged tell whether the separate actions are available. Without them
    // the label stays the same but the action falls back to "serve". An empty action stands for a
    // disabled button, and a colour of 0 means that the colour is not checked.
    struct Case {
        const char* name;
        QString mode;
        std::vector<S> statuses; // one line each; the first two are of station "grill"
        bool filter;
        KitchenOrderStatus orderStatus;
        bool hasStageAll;
        bool hasServeStaged;
        QString label;
        QString style;
        QString action;
        qint64 colour;
    };
    // With a filter, ready mode first looks at the station's own lines: ready, ready, pending with
    // "grill" selected gives the waiting text, while the same ticket unfiltered offers the button
    // for the whole order. Pass mode looks across stations, so a staged line at "koud" enables
    // serving from "grill". Expedite waits for a ready line and runner for a staged one; lines
    // already past that step do not enable the button.
    const KdsStrings nl;
    const auto R = KitchenOrderStatus::received;
    // clang-format off
    const Case cases[] = {
        {"ready, nothing done", QStringLiteral("ready"), {S::pending, S::pending, S::pending}, false, R,
         false, false, nl.allDone(), QStringLiteral("outlined"), QStringLiteral("allDone"), 0xFF2E7D32},
        {"ready, this station done, others cooking", QStringLiteral("ready"), {S::ready, S::ready, S::pending},
         true, R, false, false, QStringLiteral("Wacht op andere werkplekken"), QStringLiteral("disabled"),
         QString(), 0},
        {"ready, same ticket without a filter", QStringLiteral("ready"), {S::ready, S::ready, S::pending},
         false, R, false, false, QStringLiteral("ALLES KLAAR"), QStringLiteral("outlined"),
         QStringLiteral("allDone"), 0xFF2E7D32},
        {"ready, order ready", QStringLiteral("ready"), {S::ready, S::ready, S::ready}, true,
         KitchenOrderStatus::ready, false, false, QStringLiteral("UITGEVEN"), QStringLiteral("filled"),
         QStringLiteral("serve"), 0xFF2E7D32},
        {"served mode as ready", QStringLiteral("served"), {S::pending, S::pending, S::pending}, true, R,
         false, false, nl.allDone(), QStringLiteral("outlined"), QStringLiteral("allDone"), 0xFF2E7D32},
        {"expedite, one ready", QStringLiteral("expedite"), {S::pending, S::ready, S::pending}, false, R,
         true, false, QStringLiteral("ALLES KLAARZETTEN"), QStringLiteral("filled"), QStringLiteral("stageAll"),
         0xFF1565C0},
        {"expedite without stage action", QStringLiteral("expedite"), {S::pending, S::ready, S::pending},
         false, R, false, false, nl.stageAll(), QStringLiteral("filled"), QStringLiteral("serve"), 0xFF1565C0},
        {"expedite, nothing ready", QStringLiteral("expedite"), {S::pending, S::staged, S::pending}, false, R,
         true, false, nl.waitingForKitchen(), QStringLiteral("disabled"), QString(), 0},
        {"runner, nothing staged", QStringLiteral("runner"), {S::ready, S::ready, S::pending}, false, R,
         false, true, QStringLiteral("Wacht op klaarzetten"), QStringLiteral("disabled"), QString(), 0},
        {"runner, staged", QStringLiteral("runner"), {S::staged, S::ready, S::pending}, false, R, false, true,
         QStringLiteral("UITSERVEREN"), QStringLiteral("filled"), QStringLiteral("serveStaged"), 0xFF2E7D32},
        {"runner without serve-staged", QStringLiteral("runner"), {S::staged, S::ready, S::pending}, false, R,
         false, false, nl.serveOut(), QStringLiteral("filled"), QStringLiteral("serve"), 0xFF2E7D32},
        {"pass, staged on another station", QStringLiteral("pass"), {S::pending, S::pending, S::staged}, true,
         R, false, false, nl.serveOut(), QStringLiteral("filled"), QStringLiteral("serve"), 0xFF2E7D32},
        {"pass, nothing ready", QStringLiteral("pass"), {S::served, S::pending, S::inProgress}, false, R,
         false, false, nl.waitingForKitchen(), QStringLiteral("disabled"), QString(), 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<KitchenLine> lines;
        int n = 0;
        for (const S status : c.statuses) {
            KitchenLine line = kdsLine(QStringLiteral("o1"), QStringLiteral("l%1").arg(n),
                                       QStringLiteral("Friet"), 1, status);
            // The first two lines are for "grill" and the third for "koud", so a case with the
            // filter on has its last line at another station.
            line.stationId = n < 2 ? QStringLiteral("grill") : QStringLiteral("koud");
            lines.push_back(line);
            ++n;
        }
        // A cancelled ready line never counts.
        KitchenLine gone = kdsCancelledLine(QStringLiteral("o1"), QStringLiteral("x"));
        // The status set by kdsCancelledLine is overwritten, so the line looks ready by status
        // alone. "expedite, nothing ready" would offer staging if the card relied on that, because
        // this is its only line with status ready.
        gone.status = S::ready;
        lines.push_back(gone);
        KdsOrderCardInputs inputs =
            kdsCardInputs(kdsOrder(QStringLiteral("o1"), 60, QStringLiteral("T1"), lines));
        inputs.order.status = c.orderStatus;
        inputs.bumpMode = c.mode;
        if (c.filter)
            inputs.stationFilter = QStringLiteral("grill");
        inputs.hasStageAll = c.hasStageAll;
        inputs.hasServeStaged = c.hasServeStaged;
        const QVariantMap button = part(kdsOrderCardView(inputs), "button");
        EXPECT_TRUE(button.value(QStringLiteral("shown")).toBool());
        EXPECT_EQ(text(button, "label"), c.label);
        EXPECT_EQ(text(button, "style"), c.style);
        EXPECT_EQ(text(button, "action"), c.action);
        // The button is enabled exactly when it has an action, so a label that only announces
        // waiting can never be pressed.
        EXPECT_EQ(button.value(QStringLiteral("enabled")).toBool(), !c.action.isEmpty());
        // Disabled buttons have 0 in the table, and their colour is left out of the comparison.
        if (c.colour != 0) {
            EXPECT_EQ(text(button, "color"), argb(c.colour));
        }
    }
}

TEST(KdsCardView, LineTilesShowStatusProgressAndAccents) {
    const QString id = QStringLiteral("o1");
    // The lines cover the range of progress: 2 of 4 prepared, nothing prepared, and 4 of 4. Only
    // the first is partly done, and only it may show a count.
    KitchenLine partly =
        kdsLine(id, QStringLiteral("p"), QStringLiteral("Friet"), 4, KitchenLineStatus::inProgress);
    partly.preparedQuantity = 2;
    partly.modifiers = {QStringLiteral("Mayo"), QStringLiteral("Zout")};
    partly.notes = QStringLiteral("Extra krokant");
    KitchenLine none = kdsLine(id, QStringLiteral("n"), QStringLiteral("Kroket"), 4);
    KitchenLine all =
        kdsLine(id, QStringLiteral("a"), QStringLiteral("Bitterbal"), 4, KitchenLineStatus::ready);
    all.preparedQuantity = 4;
    KitchenLine held =
        kdsLine(id, QStringLiteral("h"), QStringLiteral("Steak"), 1, KitchenLineStatus::onHold);
    held.holdReason = QStringLiteral("wacht op gast");
    // This line has the same 2 of 4 as the first one and a hold reason as well. Its empty progress
    // and hold texts below therefore come from the cancellation and not from missing data.
    KitchenLine gone = kdsCancelledLine(id, QStringLiteral("x"));
    gone.quantity = 4;
    gone.preparedQuantity = 2;
    gone.notes = QStringLiteral("Retour");
    gone.holdReason = QStringLiteral("niet tonen");

    KdsOrderCardInputs inputs =
        kdsCardInputs(kdsOrder(id, 60, QStringLiteral("T1"), {partly, none, all, held, gone}));
    // Only line "p" gets an accent; the others return nullopt and so have a transparent
    // background, which gives the untinted case beside the tinted one.
    inputs.lineAccentFor = [](const KitchenLine& line) -> KdsKleur {
        if (line.kitchenLineId == QStringLiteral("p"))
            return 0xFF1565C0;
        return std::nullopt;
    };
    QVariantMap view = kdsOrderCardView(inputs);
    const QVariantList tiles = list(view, "lines");
    // Four and not five, because the cancelled line is in a list of its own. The assertion stops
    // the test here, before the at() calls below can go out of range.
    ASSERT_EQ(tiles.size(), 4);
    const QVariantMap p = tiles.at(0).toMap();
    EXPECT_EQ(text(p, "quantity"), QStringLiteral("4\u00D7"));
    EXPECT_EQ(text(p, "progress"), QStringLiteral("2/4"));
    EXPECT_EQ(text(p, "progressColor"), argb(0xFFEF6C00));
    EXPECT_EQ(text(p, "markColor"), argb(0xFFEF6C00));
    EXPECT_TRUE(p.value(QStringLiteral("bold")).toBool());
    // Each option gets its own "+ " entry, in the order of the line's modifiers, and is not merged
    // into the notes.
    EXPECT_EQ(p.value(QStringLiteral("modifiers")).toStringList(), (QStringList{"+ Mayo", "+ Zout"}));
    EXPECT_EQ(text(p, "modifierColor"), QStringLiteral("primary"));
    EXPECT_EQ(text(p, "notes"), QStringLiteral("Extra krokant"));
    EXPECT_EQ(text(p, "accent"), argb(0xFF1565C0));
    // The accent is kept at full strength for the mark, while the background is a translucent tint
    // of the same colour.
    EXPECT_EQ(text(p, "background"), kdsKleurTint(QColor::fromRgba(0xFF1565C0), false).name(QColor::HexArgb));
    EXPECT_TRUE(p.value(QStringLiteral("interactive")).toBool());
    EXPECT_EQ(text(tiles.at(1).toMap(), "progress"), QString());
    EXPECT_EQ(text(tiles.at(1).toMap(), "markColor"), QStringLiteral("mutedText"));
    EXPECT_EQ(text(tiles.at(1).toMap(), "background"), QStringLiteral("#00000000"));
    EXPECT_EQ(text(tiles.at(2).toMap(), "progress"), QString());
    EXPECT_EQ(text(tiles.at(2).toMap(), "markColor"), argb(0xFF2E7D32));
    EXPECT_EQ(text(tiles.at(3).toMap(), "hold"), QStringLiteral("In wacht: wacht op gast"));

    const QVariantMap x = list(view, "cancelledLines").at(0).toMap();
    EXPECT_EQ(text(x, "progress"), QString());
    EXPECT_EQ(text(x, "hold"), QString());
    EXPECT_EQ(text(x, "textColor"), QStringLiteral("error"));
    EXPECT_TRUE(x.value(QStringLiteral("strike")).toBool());
    EXPECT_TRUE(x.value(QStringLiteral("notesBold")).toBool());
    EXPECT_FALSE(x.value(QStringLiteral("interactive")).toBool());

    // In a coloured section the section colour replaces an equal line accent, and tiles are not tinted.
    inputs.order.lines = {partly, none};
    inputs.order.lines[1].kitchenLineId = QStringLiteral("q");
    inputs.lineGrouping = QStringLiteral("course");
    // The section gets the same colour as the accent of line "p". Both lines share one course, so
    // they end up in the single section that is read below.
    inputs.courseAccentFor = [](int) -> KdsKleur { return 0xFF1565C0; };
    // The dark flag has to reach both colour functions: the section background and its heading are
    // computed again here with true and must match.
    inputs.dark = true;
    const QVariantMap section = list(kdsOrderCardView(inputs), "sections").at(0).toMap();
    EXPECT_EQ(text(section, "background"),
              kdsKleurTint(QColor::fromRgba(0xFF1565C0), true).name(QColor::HexArgb));
    EXPECT_EQ(text(section, "headColor"),
              kdsKleurTekst(QColor::fromRgba(0xFF1565C0), true).name(QColor::HexArgb));
    for (const QVariant& tile : section.value(QStringLiteral("tiles")).toList()) {
        EXPECT_EQ(text(tile.toMap(), "accent"), QString());
        EXPECT_EQ(text(tile.toMap(), "background"), QStringLiteral("#00000000"));
    }
}

TEST(KdsCardView, TintAndTextColoursInLightAndDark) {
    const QColor green = QColor::fromRgba(0xFF2E7D32);
    // The tint sets a fixed opacity, 16 % in light and 30 % in dark. The tolerance leaves room for
    // rounding to whole steps: 0.16 * 255 is 40.8, and 41 / 255 is about 0.161.
    EXPECT_NEAR(kdsKleurTint(green, false).alphaF(), 0.16, 0.003);
    EXPECT_NEAR(kdsKleurTint(green, true).alphaF(), 0.30, 0.003);
    EXPECT_EQ(kdsKleurTint(QColor::fromRgba(0x402E7D32), true).rgb(), green.rgb()); // own opacity replaced

    struct Case {
        const char* name;
        QRgb colour;
        bool dark;
        int r, g, b, a;
    };
    // Each channel moves by the given share towards white or black. For dark purple, red goes from
    // 106 halfway to 255, which is 180.5 and rounds to 181. Alpha takes part when moving to white:
    // 128 + 0.3 * 127 gives 166. For light sky, red is 144 * 0.65 = 93.6, so 94.
    const Case cases[] = {
        // Dark, luminance 0.06: halfway to white.
        {"dark purple", 0xFF6A1B9A, true, 181, 141, 205, 255},
        // Dark, luminance 0.13: 30 % to white.
        {"dark blue", 0xFF1565C0, true, 91, 147, 211, 255},
        {"dark half-transparent red", 0x80FF0000, true, 255, 77, 77, 166},
        // Light, luminance 0.55: 35 % to black.
        {"light sky", 0xFF90CAF9, false, 94, 131, 162, 255},
        // Light, luminance 0.29: unchanged.
        {"light orange", 0xFFEF6C00, false, 0xEF, 0x6C, 0x00, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor out = kdsKleurTekst(QColor::fromRgba(c.colour), c.dark);
        // A difference of 1 is accepted for each channel because many of the blended values fall
        // between two whole numbers.
        EXPECT_NEAR(out.red(), c.r, 1);
        EXPECT_NEAR(out.green(), c.g, 1);
        EXPECT_NEAR(out.blue(), c.b, 1);
        EXPECT_NEAR(out.alpha(), c.a, 1);
    }
}

TEST(KdsCardView, ScalesTextsAndKeepsTheMaximumHeight) {
    KdsOrderCardInputs inputs = kdsCardInputs(kdsOrder(QStringLiteral("o1")));
    // The scale applies to the text, so the line font goes from 17 to 25.5. The width and maximum
    // height are set beside it and must come through unscaled.
    inputs.textScale = 1.5;
    inputs.width = 420;
    inputs.maxHeight = 300;
    QVariantMap view = kdsOrderCardView(inputs);
    EXPECT_FALSE(part(view, "note").value(QStringLiteral("shown")).toBool());
    EXPECT_DOUBLE_EQ(view.value(QStringLiteral("fontLine")).toDouble(), 17 * 1.5);
    EXPECT_DOUBLE_EQ(view.value(QStringLiteral("width")).toDouble(), 420);
    EXPECT_TRUE(view.value(QStringLiteral("hasMaxHeight")).toBool());
    EXPECT_DOUBLE_EQ(view.value(QStringLiteral("maxHeight")).toDouble(), 300);
    EXPECT_EQ(text(view, "objectName"), QStringLiteral("kds-order-card-o1"));
    // Without a limit, hasMaxHeight turns false. Readers of the view need that flag, because a
    // bare number in the map could not tell "no limit" from a limit of 0.
    inputs.maxHeight.reset();
    inputs.order.note = QStringLiteral("Allergie: noten");
    view = kdsOrderCardView(inputs);
    EXPECT_FALSE(view.value(QStringLiteral("hasMaxHeight")).toBool());
    EXPECT_TRUE(part(view, "note").value(QStringLiteral("shown")).toBool());
    EXPECT_EQ(text(part(view, "note"), "text"), QStringLiteral("Allergie: noten"));
}

TEST(KdsCardView, TheWheelGoesToScrollingLinesUntilTheyReachTheirEnd) {
    // An empty target means that the lines do not take the wheel, which leaves the movement to the
    // columns around the card.
    struct Case {
        const char* name;
        bool scrolls;
        double offset;
        double delta; // the toolkit's angle delta: -120 is one notch down
        std::optional<double> target;
    };
    // 1000 high lines in a 400 high area: offsets 0 to 600.
    const Case cases[] = {
        {"a notch down from the top", true, 0, -120, 60},
        {"a notch up", true, 300, 120, 240},
        {"two notches at once", true, 300, -240, 420},
        {"down near the end stops at it", true, 580, -120, 600},
        {"up at the top: the columns move", true, 0, 120, std::nullopt},
        {"down at the end: the columns move", true, 600, -120, std::nullopt},
        {"lines that do not scroll", false, 0, -120, std::nullopt},
        {"a sideways wheel", true, 300, 0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The new offset is the old one minus half the delta, held between 0 and 1000 - 400 = 600.
        // A notch down from 0 gives 60, and 580 + 60 is cut to 600. If the offset would not
        // change, as at either end or with a delta of 0, the result is empty.
        EXPECT_EQ(kdsKaartWielOffset(c.scrolls, c.offset, 1000, 400, c.delta), c.target);
    }
    // Lines shorter than their area never take it.
    EXPECT_EQ(kdsKaartWielOffset(true, 0, 300, 400, -120), std::nullopt);
}

TEST(KdsCardView, LineAreaTakesWhatTheLimitLeaves) {
    // The height is the smaller of the lines' own height and what the limit leaves, which cannot
    // go below 0. With 696 and 130 that leaves 566: lines of 566 fit without scrolling, lines of
    // 1400 are cut to it. A limit of 120 is less than the fixed 130, so the area becomes 0 and the
    // lines count as scrolling.
    struct Case {
        const char* name;
        double natural; // the lines' own height
        double fixed;   // head, band, banner and button
        std::optional<double> limit;
        double height;
        bool scrolls;
    };
    const Case cases[] = {
        {"no limit: all lines", 900, 130, std::nullopt, 900, false},
        {"short ticket stays short", 120, 130, 696, 120, false},
        {"exactly filling the limit", 566, 130, 696, 566, false},
        {"long ticket fills the limit", 1400, 130, 696, 566, true},
        {"limit below the rest of the card", 200, 130, 120, 0, true},
        {"no lines", 0, 130, 696, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(kdsKaartRegelsHoogte(c.natural, c.fixed, c.limit), c.height);
        // The object gets the same numbers through its setters and must agree with the function,
        // so the two cannot drift apart.
        KdsKaartRegelsMaat measure;
        measure.setNatuurlijkeHoogte(c.natural);
        measure.setVasteHoogte(c.fixed);
        // Whether there is a limit is passed separately. The 0 given as maximum in a case without
        // one must not be taken as a real limit, which would leave no room for the lines.
        measure.setBegrensd(c.limit.has_value());
        measure.setMaxHoogte(c.limit.value_or(0));
        EXPECT_DOUBLE_EQ(measure.hoogte(), c.height);
        EXPECT_EQ(measure.scrollt(), c.scrolls);
        if (c.limit) {
            // When the fixed parts alone exceed the limit, as with 130 against 120, the card can
            // be no lower than those parts, hence the larger of the two.
            EXPECT_LE(c.fixed + measure.hoogte(), std::max(*c.limit, c.fixed)); // never past the limit
        }
    }
}

// The head's first row: the timer whole and the table number first; the order number takes what is left,
// then the table icon gives way, then the row's text shrinks (no further than 0.6, then the title is cut).
TEST(KdsCardView, HeadRowKeepsTheTableNumberAndTheWholeTimer) {
    // The width is the room for the row, and the next four values are the natural widths of its
    // items. An icon or order number of 0 means that the item is absent, so it takes no gap
    // either.
    struct Case {
        const char* name;
        double width, icon, title, orderNo, timer;
        double titleWidth, orderNoWidth;
        bool orderNoShown;
        bool iconShown;
        double scale;
    };
    // 6 px between the items.
    const Case cases[] = {
        {"wide: everything whole", 312, 15, 30, 90, 70, 30, 90, true, true, 1},
        {"narrow card (201 px): the order number is cut", 175, 15, 30, 90, 70, 30, 42, true, true, 1},
        {"narrower: the order number is left out", 160, 15, 30, 90, 70, 30, 0, false, true, 1},
        {"no order number", 175, 15, 30, 0, 70, 30, 0, false, true, 1},
        {"a long title gives way before the timer", 175, 15, 200, 90, 70, 78, 0, false, true, 1},
        {"no table icon", 175, 0, 30, 90, 70, 30, 63, true, false, 1},
        // "Groot" in a 201 px window: title 39 and timer 100 fit only without the icon.
        {"large text, narrow: the icon gives way", 153, 25, 39, 100, 100, 39, 0, false, false, 1},
        {"larger still: the row shrinks", 117.2, 25, 39, 100, 100, 31.2, 0, false, false, 0.8},
        {"less than the timer: the smallest scale, the title cut", 60, 15, 30, 90, 70, 12, 0, false, false,
         0.6},
    };
    // At 175 the order number gets 175 - 15 - 30 - 70 - 3 * 6 = 42; at 160 only 27 would remain
    // and it is dropped. At 153 icon, title and timer need 176, but 145 without the icon. At 117.2
    // the scale is (117.2 - 6) / 139 = 0.8, as the gap does not shrink. At 60 it would be 0.54 and
    // stops at 0.6, leaving 60 - 6 - 42 = 12 for the title.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KdsKaartKopIndeling indeling =
            kdsKaartKopIndeling(c.width, c.icon, c.title, c.orderNo, c.timer, 6);
        EXPECT_NEAR(indeling.titelBreedte, c.titleWidth, 1e-6);
        EXPECT_NEAR(indeling.ordernummerBreedte, c.orderNoWidth, 1e-6);
        EXPECT_EQ(indeling.ordernummerZichtbaar, c.orderNoShown);
        EXPECT_EQ(indeling.icoonZichtbaar, c.iconShown);
        EXPECT_NEAR(indeling.schaal, c.scale, 1e-6);
        // The object is given the widths but no gap, and still has to match the function called
        // with 6, so its own spacing must be the same.
        KdsKaartKopMaat maat;
        maat.setBreedte(c.width);
        maat.setIcoon(c.icon);
        maat.setTitel(c.title);
        maat.setOrdernummer(c.orderNo);
        maat.setTijd(c.timer);
        EXPECT_NEAR(maat.titelBreedte(), c.titleWidth, 1e-6);
        EXPECT_EQ(maat.ordernummerZichtbaar(), c.orderNoShown);
        EXPECT_EQ(maat.icoonZichtbaar(), c.iconShown);
        EXPECT_NEAR(maat.schaal(), c.scale, 1e-6);
    }
}

// The button's icon and label in its width: whole, then without the icon, then smaller down to 0.6.
TEST(KdsCardView, TheButtonsLabelFitsItsButton) {
    // The icon, gap and label need 20 + 8 + 120 = 148: they fit in 160, while at 140 the label
    // fits only alone. At 96 it shrinks to 96 / 120 = 0.8, and at 30 the ratio of 0.25 is raised
    // to 0.6.
    EXPECT_EQ(kdsPasvorm(160, 20, 120, 8), (KdsPasvorm{true, 1}));
    EXPECT_EQ(kdsPasvorm(140, 20, 120, 8), (KdsPasvorm{false, 1}));
    EXPECT_EQ(kdsPasvorm(96, 20, 120, 8), (KdsPasvorm{false, 0.8}));
    EXPECT_EQ(kdsPasvorm(30, 20, 120, 8), (KdsPasvorm{false, 0.6}));
    // An icon of width 0 is reported as not visible, and the label is scaled just as when an icon
    // has been dropped.
    EXPECT_EQ(kdsPasvorm(96, 0, 120, 8), (KdsPasvorm{false, 0.8}));
    // As with the head row, no gap is passed to the object. The order of the setters does not
    // matter to the expected result, since it is read only after the last one.
    KdsPasMaat maat;
    maat.setBreedte(96);
    maat.setIcoon(20);
    maat.setTekst(120);
    EXPECT_FALSE(maat.icoonZichtbaar());
    EXPECT_DOUBLE_EQ(maat.schaal(), 0.8);
}

// The height a card is placed with before it is drawn grows with its lines, options and notes and keeps to
// the card's limit.
TEST(KdsCardView, HeightEstimateFollowsTheLinesAndTheLimit) {
    // The order grows step by step, with one line, then two, then options on the second. The
    // estimates are compared with each other and not with exact heights, so changes in font size
    // or spacing do not break the test.
    KitchenOrder order =
        kdsOrder(QStringLiteral("o"), 60, QStringLiteral("B1"),
                 {kdsLine(QStringLiteral("o"), QStringLiteral("l1"), QStringLiteral("Soep"))});
    const double one = kdsKaartHoogteSchatting(kdsOrderCardView(kdsCardInputs(order)));
    order.lines.push_back(kdsLine(QStringLiteral("o"), QStringLiteral("l2"), QStringLiteral("Friet")));
    const double two = kdsKaartHoogteSchatting(kdsOrderCardView(kdsCardInputs(order)));
    order.lines.back().modifiers = {QStringLiteral("Mayo"), QStringLiteral("Zout")};
    const double options = kdsKaartHoogteSchatting(kdsOrderCardView(kdsCardInputs(order)));
    EXPECT_GT(one, 100); // head and button
    EXPECT_GT(two, one);
    EXPECT_GT(options, two);
    KdsOrderCardInputs limited = kdsCardInputs(order);
    // The cap shows only because this order would be estimated higher than 150 without it; the
    // result must then be the limit itself and not merely something below it.
    limited.maxHeight = 150;
    EXPECT_DOUBLE_EQ(kdsKaartHoogteSchatting(kdsOrderCardView(limited)), 150);
}

} // namespace kds_card_view_test
