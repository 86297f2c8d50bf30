/*
 * Checks the dialog that shows a pairing code on the main register, first as plain rules that turn
 * an offer and the waiting requests into texts, then as a real window over a hub in the same
 * process. In the window test the model reads the code and the requests from the hub's store and
 * clock, while other registers are played by requests from different loopback addresses. That test
 * is one long sequence in which the steps build on the hub state left by earlier ones: renewal by
 * hand, expiry, wrong codes, three requests, and at last an approval that lets a register pair.
 */
#include "app/controls/pos_actions_panel.h"
#include "app/sales/page/kassa_koppelen_dialoog_model.h"
#include "services/masterdata/runtime_masterdata_distribution_service.h"
#include "support/hub_test_server.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/screen_fit_check.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace venquil;

namespace kassa_koppelen_dialoog_test {

using venquil::testing::describeScreenFitFindings;
using venquil::testing::HubTestServer;
using venquil::testing::QmlScreenHarness;
using venquil::testing::screenFitFindings;
using venquil::testing::screenFitOverlaps;

// An offer made at this moment ends at 12:10 UTC. The texts below expect 13:10, so the dialog
// shows the end in Dutch local time.
const QDateTime kNoon = QDateTime(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);

// An offer that runs for 600 seconds from kNoon. Whether the wrong codes came from a single
// address is not set here; the one row that needs it sets it itself.
HubPairingOffer offer(const char* code, int wrongCodes = 0) {
    return HubPairingOffer{QString::fromLatin1(code),  kNoon.addSecs(600),
                           QStringLiteral("hub-main"), QStringLiteral("Hoofdkassa"),
                           QStringLiteral("Centrum"),  wrongCodes};
}

TEST(KassaKoppelenRules, WhatTheDialogShows) {
    const QString verlopen = QStringLiteral("Koppelcode is verlopen. Vraag een nieuwe code aan.");
    struct Case {
        const char* label;
        std::optional<HubPairingOffer> aanbod;
        QDateTime now;
        bool mag;
        KassaKoppelenWeergave expected;
    };
    // Starts with a line break, because it follows the count of wrong codes as a second line
    // whenever those did not all come from one address.
    const QString naToestemming =
        QStringLiteral("\nEen kassa die nu de juiste code invoert, koppelt pas na uw toestemming hier.");
    // The expected values are the code in two groups of three, its end, the message when there is
    // no usable code, whether this user has the permission, whether a code is lacking, and the
    // text on wrong codes. The code is text, so "042042" keeps its leading zero. The "ran out" row
    // stands exactly on the end, 600 seconds on, and that instant already counts as expired. Even
    // forty wrong codes do not take the code off the screen.
    const Case cases[] = {
        {"valid", offer("042042"), kNoon, true, {"042 042", "Geldig tot 13:10", "", true, false}},
        {"valid, no permission",
         offer("042042"),
         kNoon,
         false,
         {"042 042", "Geldig tot 13:10", "", false, false}},
        {"ran out", offer("042042"), kNoon.addSecs(600), true, {"", "", verlopen, true, true}},
        {"valid, three wrong codes tried",
         offer("042042", 3),
         kNoon,
         true,
         {"042 042", "Geldig tot 13:10", "", true, false,
          "3 onjuiste koppelcodes geprobeerd sinds de laatst getoonde code." + naToestemming}},
        {"three wrong codes from one address",
         [] {
             // Built in a function called on the spot, since the flag is set after the offer is
             // made. It changes only the second line: a register at that one address pairs at once
             // with the right code, others wait for permission.
             HubPairingOffer typos = offer("042042", 3);
             typos.wrongCodesFromOneAddress = true;
             return typos;
         }(),
         kNoon,
         true,
         {"042 042", "Geldig tot 13:10", "", true, false,
          "3 onjuiste koppelcodes geprobeerd sinds de laatst getoonde code.\nZe kwamen allemaal van één "
          "netwerkadres: vanaf dat adres koppelt een kassa met de juiste code meteen, vanaf een ander adres "
          "(ook dezelfde kassa via een tweede netwerk) pas na uw toestemming hier."}},
        {"still shown after forty wrong codes",
         offer("042042", 40),
         kNoon,
         true,
         {"042 042", "Geldig tot 13:10", "", true, false,
          "40 onjuiste koppelcodes geprobeerd sinds de laatst getoonde code." + naToestemming}},
        {"none",
         std::nullopt,
         kNoon,
         false,
         {"", "", "Geen actieve koppelcode op de hoofdkassa.", false, true}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kassaKoppelenWeergave(c.aanbod, c.now, c.mag), c.expected) << c.label;
}

TEST(KassaKoppelenRules, TheRequestsWaitingForTheManager) {
    // One request still open, with spaces around its name, one already allowed and without a name,
    // and one of which the address is unknown.
    const std::vector<HubPairingApproval> verzoeken{
        {QStringLiteral("192.168.1.23"), QStringLiteral("kassa-3"), QStringLiteral(" Terras "), kNoon, false},
        {QStringLiteral("192.168.1.40"), QStringLiteral("kassa-4"), QString(), kNoon, true},
        {QString(), QStringLiteral("kassa-5"), QString(), kNoon, false},
    };
    // The name is trimmed, " Terras " becoming "Terras", and an empty name gives no name line at
    // all. The last value tells whether the request can still be answered, which is no longer so
    // for the allowed one, though it keeps its place in the list.
    const std::vector<KassaKoppelenVerzoek> expected{
        {QStringLiteral("192.168.1.23"), QStringLiteral("kassa-3"),
         QStringLiteral("Kassa wil koppelen vanaf 192.168.1.23: toestaan?"), QStringLiteral("Naam: Terras"),
         true},
        {QStringLiteral("192.168.1.40"), QStringLiteral("kassa-4"),
         QStringLiteral("Toegestaan: kassa vanaf 192.168.1.40 koppelt bij de volgende poging."), QString(),
         false},
        {QString(), QStringLiteral("kassa-5"),
         QStringLiteral("Kassa wil koppelen vanaf onbekend adres: toestaan?"), QString(), true},
    };
    EXPECT_EQ(kassaKoppelenVerzoeken(verzoeken, true), expected);
    // Without the permission all three requests stay readable; only answering them is taken away.
    const std::vector<KassaKoppelenVerzoek> zonderRecht = kassaKoppelenVerzoeken(verzoeken, false);
    ASSERT_EQ(zonderRecht.size(), 3u);
    EXPECT_FALSE(zonderRecht[0].kanBeantwoorden);
    // One that paired through the window keeps its place too.
    HubPairingApproval gekoppeld = verzoeken[0];
    // Paired goes before the question: the same request now reads as done and can no longer be
    // answered, even with the permission.
    gekoppeld.paired = true;
    EXPECT_EQ(kassaKoppelenVerzoeken({gekoppeld}, true)[0].vraag,
              QStringLiteral("Gekoppeld: kassa vanaf 192.168.1.23."));
    EXPECT_FALSE(kassaKoppelenVerzoeken({gekoppeld}, true)[0].kanBeantwoorden);
}

TEST(KassaKoppelenRules, TheTileShowsOnlyOnTheMainRegister) {
    for (const bool hoofdkassa : {false, true}) {
        // Everything but the main register flag stays at its default, so the flag alone decides
        // whether the tile is there.
        PosActiesInvoer in;
        in.hoofdkassa = hoofdkassa;
        bool shown = false;
        for (const PosActie& tegel : posActiesTegels(in))
            shown = shown || tegel.sleutel == QLatin1String("pos-actions-kassa-koppelen");
        EXPECT_EQ(shown, hoofdkassa);
    }
}

// What of the window is cut off or lies over another: "" when all of it reads.
QString dialogFindings(QmlScreenHarness& screen) {
    screen.settle(); // laid out as the next frame shows it
    const QRectF window(QPointF(0, 0), screen.view().size());
    // Both kinds of finding end up in one text, so a failed comparison with the empty text prints
    // what is wrong and where.
    return describeScreenFitFindings(screenFitFindings(screen.view()) +
                                     screenFitOverlaps(screen.view().contentItem(), window));
}

// The dialog over a real hub: the store's code in-process, renewal by hand and on expiry, and a void
// offer that waits for the button.
TEST(KassaKoppelenDialoogScreen, ShowsTheHubsCodeAndRenewsIt) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP();
    HubTestServer hub;
    // Read through a reference by the permission function below, so changing it later takes effect
    // at the model's next read.
    bool mag = true;
    KassaKoppelenDialoogModel model;
    // The model gets the hub's own clock, which lets the test make a code expire by moving that
    // clock instead of waiting ten minutes. The functions refer to hub and mag, which are declared
    // before the model and therefore outlive it.
    model.setBronnen(kassaKoppelenBronnenUitHub(
        [&hub]() -> std::optional<MasterdataHubAccess> {
            return MasterdataHubAccess{&hub.hubDatabase(), &hub.store()};
        },
        [&mag] { return mag; }, &hub.clock));
    // Asks the hub again on every call, so after a renewal it gives the new code, written as the
    // dialog shows it: "042042" as "042 042".
    const auto shownCode = [&] {
        return hub.pairingCode().left(3) + QLatin1Char(' ') + hub.pairingCode().mid(3);
    };

    // Each size gets a new window on the same model. The dialog is closed before the window goes,
    // so the next round opens it afresh.
    for (const QSize size : {QmlScreenHarness::kDefaultSize, QSize(800, 600)}) {
        QmlScreenHarness screen(size);
        ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property KassaKoppelenDialoogModel model; KassaKoppelenDialoog { viewModel: model } })",
                                      {{"model", QVariant::fromValue(&model)}}))
            << screen.errors().toStdString();
        // The task finishes only when the dialog closes. It is kept and not awaited, as waiting
        // here would block the clicks that have to close it.
        [[maybe_unused]] auto showing = model.toon();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kassa-koppelen-code")); }));
        EXPECT_EQ(screen.property(QStringLiteral("kassa-koppelen-code"), "text").toString(), shownCode());
        EXPECT_EQ(screen.property(QStringLiteral("kassa-koppelen-geldig-tot"), "text").toString(),
                  QStringLiteral("Geldig tot 13:10"));
        EXPECT_TRUE(screen.isShown(QStringLiteral("kassa-koppelen-vernieuwen")));
        screen.saveScreenshot(QStringLiteral("kassa-koppelen-%1").arg(size.width()));
        ASSERT_TRUE(screen.click(QStringLiteral("kassa-koppelen-sluiten")));
        ASSERT_TRUE(screen.waitFor([&] { return !model.isOpen(); }));
    }

    QmlScreenHarness screen;
    ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property KassaKoppelenDialoogModel model; KassaKoppelenDialoog { viewModel: model } })",
                                  {{"model", QVariant::fromValue(&model)}}))
        << screen.errors().toStdString();
    [[maybe_unused]] auto showing = model.toon();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kassa-koppelen-code")); }));

    // By hand: a new code, on screen and at the hub; the network still answers without it.
    const QString first = hub.pairingCode();
    ASSERT_TRUE(screen.click(QStringLiteral("kassa-koppelen-vernieuwen")));
    // The hub has the new code before the window shows it, so the two are awaited one after the
    // other. Waiting for bezig() to drop as well makes sure the renewal has ended.
    ASSERT_TRUE(screen.waitFor([&] { return hub.pairingCode() != first && !model.bezig(); }));
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("kassa-koppelen-code"), "text").toString() == shownCode();
    }));
    EXPECT_FALSE(hub.get(QStringLiteral("/hub/v1/pairing")).json().contains("code"));

    // Running out while open: renewed by itself.
    const QString second = hub.pairingCode();
    // Moves exactly to the end of the offer, which counts as expired, just as in the "ran out" row
    // above.
    hub.clock.advanceSeconds(HubStateStore::kPairingOfferSeconds);
    // Between expiry and renewal the hub may have no code. An empty text also differs from the old
    // code, so without the first condition the wait could end before there is a new one.
    ASSERT_TRUE(screen.waitFor([&] { return !hub.pairingCode().isEmpty() && hub.pairingCode() != second; }));
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("kassa-koppelen-code"), "text").toString() == shownCode();
    }));

    // Ten wrong codes over the network: the code stays, and the right code from a register waits for the
    // manager here.
    const QString third = hub.pairingCode();
    // Must differ from the current code, whatever that is: if the hub happened to draw 000000, the
    // wrong one becomes 000001.
    const QString wrong =
        third == QLatin1String("000000") ? QStringLiteral("000001") : QStringLiteral("000000");
    const auto pairFrom = [&](int last, const QString& code) {
        const Json body{{"code", code}, {"sourceDeviceId", "kassa-3"}, {"deviceDisplayName", "Terras"}};
        return hub
            .request("POST", QStringLiteral("/hub/v1/pairing/validate"),
                     QByteArray::fromStdString(body.dump()), nullptr, {},
                     QHostAddress(QStringLiteral("127.0.0.%1").arg(last)))
            .json();
    };
    // The first from one address (a register's typo): that register would pair at once, another not.
    pairFrom(2, wrong);
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("kassa-koppelen-pogingen"), "text").toString() ==
               QStringLiteral(
                   "1 onjuiste koppelcode geprobeerd sinds de laatst getoonde code.\nDeze kwam van één "
                   "netwerkadres: vanaf dat adres koppelt een kassa met de juiste code meteen, vanaf een "
                   "ander adres (ook dezelfde kassa via een tweede netwerk) pas na uw toestemming hier.");
    })) << screen.property(QStringLiteral("kassa-koppelen-pogingen"), "text").toString().toStdString();
    // The window keeps the last of these sizes, so the steps on this screen further down run at a
    // width of 699.
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        screen.view().resize(size);
        screen.saveScreenshot(QStringLiteral("kassa-koppelen-eigen-typfout-%1").arg(size.width()));
    }
    // Addresses 3 to 11 make nine more wrong codes, ten with the one from address 2. Now that they
    // come from several addresses, the second line changes from the single address to the
    // permission that each register needs.
    for (int last = 3; last <= 11; ++last)
        pairFrom(last, wrong);
    const QString fromSeveral =
        QStringLiteral("10 onjuiste koppelcodes geprobeerd sinds de laatst getoonde code.\n"
                       "Een kassa die nu de juiste code invoert, koppelt pas na uw toestemming hier.");
    ASSERT_TRUE(screen.waitFor([&] {
        return screen.property(QStringLiteral("kassa-koppelen-pogingen"), "text").toString() == fromSeveral;
    })) << screen.property(QStringLiteral("kassa-koppelen-pogingen"), "text").toString().toStdString();
    EXPECT_TRUE(screen.isShown(QStringLiteral("kassa-koppelen-pogingen")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kassa-koppelen-code")));
    // Wrong codes must not replace or withdraw the code, or anyone on the network could take it
    // away from the manager while it is being read out.
    EXPECT_EQ(hub.pairingCode(), third);
    // Address 50 has typed nothing wrong itself and has the right code, yet it has to wait. Its
    // request becomes the first in the list, index 0.
    EXPECT_EQ(pairFrom(50, third)["failureCode"], "pairing_awaiting_approval");
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("kassa-koppelen-verzoek-vraag-0")); }));
    EXPECT_EQ(screen.property(QStringLiteral("kassa-koppelen-verzoek-vraag-0"), "text").toString(),
              QStringLiteral("Kassa wil koppelen vanaf 127.0.0.50: toestaan?"));
    EXPECT_TRUE(screen.isShown(QStringLiteral("kassa-koppelen-toestaan-0")));
    // A register asking through the open window is listed below it alike, with its name beside the
    // address: each name as plain text (markup shows as typed), a long one cut short, none left out.
    hub.hub([](HubStateStore& store) {
        // With the window open a register can ask to pair without a code, which is what the two
        // requests below do.
        store.openPairingWindow(std::chrono::minutes(5));
        return true;
    });
    // The first name holds markup and the second is too long. That one keeps 39 characters and
    // gets an ellipsis as the fortieth.
    const struct {
        int last;
        std::string name;
        QString shown;
    } asking[] = {
        {51, "<b>Bar</b> Achter", QStringLiteral("Naam: <b>Bar</b> Achter")},
        {52, "Kassa bij de achteringang naast de keuken en het terras",
         QStringLiteral("Naam: Kassa bij de achteringang naast de keuk") + QChar(0x2026)},
    };
    for (const auto& a : asking) {
        // Each asks under its own device id and from its own address, so they stand in the list as
        // two separate requests.
        const Json body{{"sourceDeviceId", "venster-" + std::to_string(a.last)},
                        {"deviceDisplayName", a.name}};
        EXPECT_EQ(hub.request("POST", QStringLiteral("/hub/v1/pairing/auto"),
                              QByteArray::fromStdString(body.dump()), nullptr, {},
                              QHostAddress(QStringLiteral("127.0.0.%1").arg(a.last)))
                      .json()["failureCode"],
                  "pairing_awaiting_approval");
    }
    // Index 2 is the last of the three, so once its name is there the whole list can be checked.
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("kassa-koppelen-verzoek-naam-2")); }));
    // The list keeps the order of asking: the register with the code first, then the two from the
    // window.
    const QString names[] = {QStringLiteral("Naam: Terras"), asking[0].shown, asking[1].shown};
    for (int i = 0; i < 3; ++i) {
        const QString naam = QStringLiteral("kassa-koppelen-verzoek-naam-%1").arg(i);
        EXPECT_EQ(screen.property(naam, "text").toString(), names[i]) << i;
        // The text property reads the same whether or not markup is applied, so comparing texts
        // would not notice a name drawn in bold. The format has to be checked separately.
        EXPECT_EQ(screen.property(naam, "textFormat").toInt(), Qt::PlainText) << i;
        EXPECT_TRUE(screen.isShown(QStringLiteral("kassa-koppelen-toestaan-%1").arg(i))) << i;
    }
    EXPECT_EQ(screen.property(QStringLiteral("kassa-koppelen-verzoek-vraag-2"), "text").toString(),
              QStringLiteral("Kassa wil koppelen vanaf 127.0.0.52: toestaan?"));
    screen.saveScreenshot(QStringLiteral("kassa-koppelen-toestemming"));
    // Nothing cut off or lying over another: the list scrolls within the window.
    EXPECT_EQ(dialogFindings(screen), QString());
    {
        // A second window on the same model, which is still open, so the three requests appear
        // without calling toon() again. The block ends this window before the clicks on the first
        // one go on.
        QmlScreenHarness narrow(QSize(699, 720));
        ASSERT_TRUE(narrow.loadInline(R"(import QtQuick
import Venquil.Sales
Item { required property KassaKoppelenDialoogModel model; KassaKoppelenDialoog { viewModel: model } })",
                                      {{"model", QVariant::fromValue(&model)}}))
            << narrow.errors().toStdString();
        ASSERT_TRUE(
            narrow.waitFor([&] { return narrow.isShown(QStringLiteral("kassa-koppelen-toestaan-2")); }));
        narrow.saveScreenshot(QStringLiteral("kassa-koppelen-toestemming-699"));
        EXPECT_EQ(dialogFindings(narrow), QString());
    }
    // The two asking through the window are refused again; the one with the code is answered below.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(screen.click(QStringLiteral("kassa-koppelen-weigeren-1"))) << i;
    ASSERT_TRUE(screen.waitFor([&] { return model.verzoeken().size() == 1; }));
    // With the window closed again, the pairing at the end has to succeed through the code and the
    // approval.
    hub.hub([](HubStateStore& store) {
        store.closePairingWindow();
        return true;
    });

    // Without the permission there is no button to renew or to answer.
    mag = false;
    // Changing mag does not tell the model anything; the permission is asked for when it reads, so
    // a read has to follow. The task is kept while the wait below runs the event loop.
    auto reading = model.lees();
    ASSERT_TRUE(screen.waitFor([&] {
        return !screen.isShown(QStringLiteral("kassa-koppelen-vernieuwen")) &&
               !screen.isShown(QStringLiteral("kassa-koppelen-toestaan-0"));
    }));
    // Only the buttons go: the question itself stays readable without the permission.
    EXPECT_TRUE(screen.isShown(QStringLiteral("kassa-koppelen-verzoek-vraag-0")));
    mag = true;
    reading = model.lees();
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("kassa-koppelen-toestaan-0")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("kassa-koppelen-toestaan-0")));
    // It keeps its place, with its state instead of the buttons.
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("kassa-koppelen-toestaan-0")); }));
    EXPECT_EQ(screen.property(QStringLiteral("kassa-koppelen-verzoek-vraag-0"), "text").toString(),
              QStringLiteral("Toegestaan: kassa vanaf 127.0.0.50 koppelt bij de volgende poging."));
    // The window could show the approval without the hub having it, so the store is checked as
    // well. The test for an empty list comes first, because front() may not be called on one.
    ASSERT_TRUE(screen.waitFor([&] {
        return hub.hub([](HubStateStore& store) {
            return !store.pairingApprovals().empty() && store.pairingApprovals().front().allowed;
        });
    }));
    // The same address and the same code that had to wait before are now let in. The clock has not
    // moved since this code was made, so it is still valid.
    EXPECT_EQ(pairFrom(50, third)["granted"], true);
    // Closes the dialog, so that the task kept since toon() can end before the model goes.
    model.sluit();
}

} // namespace kassa_koppelen_dialoog_test
