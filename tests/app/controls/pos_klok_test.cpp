/*
 * Checks a clock that shows hours and minutes and redraws when the minute turns: the two plain
 * functions for text and waiting time, the model with a replaceable time source, and the QML
 * control.
 */
#include "app/controls/pos_klok.h"

#include "support/qml_screen_harness.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_klok_test {

using venquil::testing::QmlScreenHarness;

// One fixed date keeps the cases independent of the day on which they run.
QDateTime at(int h, int m, int s, int ms) {
    return QDateTime(QDate(2026, 12, 16), QTime(h, m, s, ms));
}

TEST(PosKlok, ShowsHoursAndMinutesWithLeadingZeros) {
    EXPECT_EQ(posKlokTekst(at(7, 5, 0, 0)), "07:05");
    EXPECT_EQ(posKlokTekst(at(23, 59, 59, 999)), "23:59");
    EXPECT_EQ(posKlokTekst(at(0, 0, 0, 0)), "00:00");
}

TEST(PosKlok, RedrawsAtTheTurnOfEachMinute) {
    EXPECT_EQ(posKlokMsTotVolgendeMinuut(at(9, 41, 59, 500)), 500);
    // Exactly on the minute the wait is a full 60 seconds. A wait of 0 would make the timer fire
    // again at once.
    EXPECT_EQ(posKlokMsTotVolgendeMinuut(at(9, 42, 0, 0)), 60'000);

    QDateTime now = at(9, 41, 59, 500);
    // The model reads the time through this function, which refers to the local variable; changing
    // that variable moves the clock.
    PosKlokModel model([&now] { return now; }, nullptr);
    EXPECT_EQ(model.tekst(), "09:41");
    EXPECT_TRUE(model.tikt());
    EXPECT_EQ(model.volgendeTikMs(), 500);

    // The timer fires a little after the minute: the new minute shows and the next tick is a minute on.
    now = at(9, 42, 0, 20);
    int changes = 0;
    QObject::connect(&model, &PosKlokModel::tekstChanged, [&changes] { ++changes; });
    // The timer itself runs in real time, about 500 ms here, hence the wider limit of two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 2000));
    EXPECT_EQ(model.tekst(), "09:42");
    // The wait is worked out again from the actual time: 60000 - 20. A fixed minute would keep the
    // 20 ms delay and add to it at each tick.
    EXPECT_EQ(model.volgendeTikMs(), 59'980);
}

TEST(PosKlok, TheScreenShowsTheModelsTextInItsSize) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "no GUI application";
    QmlScreenHarness harness(QSize(200, 60));
    ASSERT_TRUE(
        harness.loadInline("import QtQuick\nimport Venquil.Controls\nItem { PosKlok { fontSize: 13 } }"))
        << harness.errors().toStdString();
    QQuickItem* klok = harness.find(QStringLiteral("pos-klok"));
    ASSERT_NE(klok, nullptr);
    EXPECT_EQ(klok->property("text").toString(), posKlokTekst(QDateTime::currentDateTime()));
    EXPECT_DOUBLE_EQ(klok->property("fontSize").toDouble(), 13.0);
}

} // namespace pos_klok_test
