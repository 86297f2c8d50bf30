// The dialogs a task waits on: a close hands the waiting task its choice, and a dialog that goes while open
// ends the wait instead of stranding it.

#include "app/backoffice/options/network_setup_wizard_model.h"
#include "app/controls/login/eerste_pincode_dialog.h"
#include "app/sales/kiosk/kiosk_checkout_dialog_model.h"
#include "app/sales/page/eerste_sync_mislukt_dialoog_model.h"

#include <QCoroTask>

#include <gtest/gtest.h>

#include <memory>

using namespace venquil;

namespace dialog_close_wait_test {

TEST(DialogCloseWaitTest, TheChoiceOfTheCloseReachesTheWaitingTask) {
    EersteSyncMisluktDialoogModel sync;
    // A QCoro task starts running when it is called, so the dialog is open and waiting before the
    // choice on the next line is made.
    auto retry = sync.toon(QStringLiteral("detail"));
    sync.kiesOpnieuwProberen();
    EXPECT_EQ(QCoro::waitFor(std::move(retry)), EersteSyncMisluktKeuze::opnieuwProberen);
    auto dismissed = sync.toon(QStringLiteral("detail"));
    sync.sluitZonderKeuze();
    // An empty result means closed without a choice, and so differs from each value of the enum.
    EXPECT_EQ(QCoro::waitFor(std::move(dismissed)), std::nullopt);

    KioskCheckoutDialogModel kiosk;
    auto back = kiosk.toon({});
    kiosk.terug();
    // Going back is an answer, false, and not the empty result of a dismissed dialog.
    EXPECT_EQ(QCoro::waitFor(std::move(back)), std::optional<bool>(false));
    // A second showing dismisses the first; each wait gets its own answer.
    auto first = kiosk.toon({});
    // The first task is still waiting here. Opening again must end it with the empty result, or
    // the later answer would leave it waiting.
    auto second = kiosk.toon({});
    kiosk.terug();
    EXPECT_EQ(QCoro::waitFor(std::move(first)), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(std::move(second)), std::optional<bool>(false));
}

TEST(DialogCloseWaitTest, ADialogThatGoesWhileOpenEndsTheWait) {
    auto sync = std::make_unique<EersteSyncMisluktDialoogModel>();
    auto syncShown = sync->toon(QStringLiteral("detail"));
    // The task outlives the model it was waiting on. If destroying the model did not finish the
    // wait, waitFor would keep running its event loop and the test would hang rather than fail.
    sync.reset();
    EXPECT_EQ(QCoro::waitFor(std::move(syncShown)), std::nullopt);

    auto kiosk = std::make_unique<KioskCheckoutDialogModel>();
    auto kioskShown = kiosk->toon({});
    kiosk.reset();
    EXPECT_EQ(QCoro::waitFor(std::move(kioskShown)), std::nullopt);

    auto network = std::make_unique<NetworkSetupWizardModel>();
    auto networkShown = network->show(false);
    network.reset();
    EXPECT_FALSE(QCoro::waitFor(std::move(networkShown)));

    auto pin = std::make_unique<EerstePincodeDialoogModel>();
    // No pin is entered, so the callback is not what ends this wait.
    auto pinShown = pin->toon(QStringLiteral("Manager"),
                              [](QString) -> QCoro::Task<std::optional<QString>> { co_return {}; });
    pin.reset();
    EXPECT_FALSE(QCoro::waitFor(std::move(pinShown)));
}

} // namespace dialog_close_wait_test
