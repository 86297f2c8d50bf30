// The pages "Apparaten" and "Opties" inside the real sales page of the example shop (real register
// database): the printer form typed through its fields (register number, a printer on the fake ESC/POS
// printer, "Test afdruk"), the network search while the form stays usable, the receipt branding panel, the
// payment-method dialog and the e-mail panel at a fake customer API. Every view is photographed wide and
// narrow.

#include "app/backoffice/devices/printers_devices_page_model.h"
#include "app/backoffice/options/email_settings_panel_model.h"
#include "app/backoffice/options/options_page_model.h"
#include "app/backoffice/options/payment_methods_panel_model.h"
#include "app/network/venquil_network_providers.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/sales_page_fixture.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "services/printing/printer_discovery.h"
#include "support/fake_escpos_printer.h"
#include "support/fake_printer_spooler.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

namespace devices_options_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The QML around the page is kept minimal: "thePage" is a required property, so it must be among
// the initial properties load() hands over, or the item cannot be created. The page state lives in
// C++, which lets a test navigate by calling it and watch the result on screen.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

// Shared ground for the tests below. googletest makes a new fixture object per test, so each test
// starts with its own register, session and page state. The screen is not a member: a test creates
// its harness locally, after SetUp, so the QML items are gone before page and reg are destroyed.
class DevicesOptionsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp also keeps googletest from running the test body, so no test meets the
        // null reg and page that an early return leaves behind. The same holds when the ASSERT
        // further down fails.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        reg->initialize();
        // The permissions arrive some time after initialize(), so they are waited for. The page
        // state is made only once the right to change settings is there, which the back-office
        // pages of these tests depend on.
        ASSERT_TRUE(reg->waitUntil(
            [&] { return reg->session->settings().settings().permissions.canChangeSettings; }));
        page = std::make_unique<PosShellPageState>(*reg->session, false);
    }

    // A failed ASSERT inside a helper ends only that helper. The test is marked as failed, but its
    // next line still runs, so tests check the pointers they use themselves.
    void load(QmlScreenHarness& screen) {
        // The variant carries a bare pointer; the fixture stays the owner of the page state and
        // has to outlive the screen.
        ASSERT_TRUE(
            screen.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
    }
    // Gets a C++ model through the "model" property of a named item. A missing item, an item
    // without such a property and a model of another type all end in nullptr, because an invalid
    // variant yields a null QObject and qobject_cast passes null on. Having a return value, it
    // cannot use ASSERT, so callers check for null.
    template <typename T> T* modelOf(QmlScreenHarness& screen, const QString& name) {
        QObject* item = screen.findObject(name);
        return item ? qobject_cast<T*>(item->property("model").value<QObject*>()) : nullptr;
    }
    // Lets chains of database work and screen updates come to rest. waitForFinished() blocks
    // without running this thread's event loop, so results queued for the screen are handled in
    // the screen.settle() after it. Handling one result can start the next job, for example a
    // reload after a save, hence several rounds instead of one.
    void settle(QmlScreenHarness& screen) {
        for (int i = 0; i < 5; ++i) {
            reg->deps->database.run([](AppDatabase&) {}).waitForFinished();
            screen.settle();
        }
    }
    // Scrolls a flickable so that the named item lies about 80 pixels below its top edge. The
    // position is measured against the content item, which moves along with the scrolling, so the
    // result does not depend on where the view stood before.
    void reveal(QmlScreenHarness& screen, const QString& flickName, const QString& name) {
        auto* flick = screen.find(flickName);
        QQuickItem* item = screen.find(name);
        ASSERT_NE(flick, nullptr);
        ASSERT_NE(item, nullptr) << name.toStdString();
        auto* content = flick->property("contentItem").value<QQuickItem*>();
        const qreal y = item->mapToItem(content, QPointF(0, 0)).y();
        // Content shorter than the view would give a negative limit; raising it to 0 also keeps
        // the bounds of std::clamp in order, which it requires. With a content of 1500 and a view
        // of 600 the limit is 900: an item at 1000 asks for 920 and gets 900, an item at 50 asks
        // for -30 and gets 0.
        const qreal maxY = std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
        flick->setProperty("contentY", std::clamp<qreal>(y - 80, 0, maxY));
        screen.settle();
    }
    // Fills a field through the text dialog it opens. The text is set in one go as a property,
    // without key presses. At the end the dialog must be gone from the item tree, not merely
    // hidden, so that a following call cannot find the old one.
    void enterText(QmlScreenHarness& screen, const QString& field, const QString& text) {
        ASSERT_TRUE(screen.click(field)) << field.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("text-input-dialog")); }));
        screen.find(QStringLiteral("text-input-field"))->setProperty("text", text);
        ASSERT_TRUE(screen.click(QStringLiteral("text-input-confirm")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("text-input-dialog")) == nullptr; }));
    }
    // Fills a number field by tapping the keys of its dialog. If the field shows a clear button,
    // that is tapped first, so that an old value does not mix with the new digits; a field without
    // one is used as it is.
    void enterDigits(QmlScreenHarness& screen, const QString& field, const QString& digits) {
        if (screen.isShown(field + QStringLiteral("-clear"))) {
            ASSERT_TRUE(screen.click(field + QStringLiteral("-clear")));
        }
        ASSERT_TRUE(screen.click(field)) << field.toStdString();
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("num-input-dialog")); }));
        // The key's name is built from the character: "33445" taps num-input-3 twice, num-input-4
        // twice and num-input-5 once. Only characters that have a key of that name can be passed.
        for (const QChar digit : digits)
            ASSERT_TRUE(screen.click(QStringLiteral("num-input-") + digit));
        ASSERT_TRUE(screen.click(QStringLiteral("num-input-confirm")));
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("num-input-dialog")) == nullptr; }));
    }
    // Photographs a scrolling view from top to bottom.
    void photograph(QmlScreenHarness& screen, const QString& flickName, const QString& name) {
        // The caller gives the base of the picture names; the part number is appended, starting at
        // 1.
        auto* flick = screen.find(flickName);
        ASSERT_NE(flick, nullptr) << flickName.toStdString();
        int part = 1;
        // Each step is 60 pixels less than the view's height, so neighbouring pictures overlap.
        // With a view of 600 and a content of 1500 the limit is 900: y runs 0, 540, 1080, the last
        // is cut to 900, and 1080 >= 900 ends the loop after three pictures. The limit is read
        // anew each round, as the content height may change while scrolling. Four pictures is the
        // maximum, which also ends the loop for a view so low that y would not grow.
        for (qreal y = 0;; y += flick->height() - 60, ++part) {
            const qreal maxY =
                std::max<qreal>(0, flick->property("contentHeight").toReal() - flick->height());
            flick->setProperty("contentY", std::min(y, maxY));
            screen.settle();
            screen.saveScreenshot(name + QStringLiteral("-") + QString::number(part));
            if (y >= maxY || part >= 4)
                break;
        }
        // Back to the top, so that later steps find the view where it was before scrolling.
        flick->setProperty("contentY", 0);
        screen.settle();
    }

    // The order of these two matters: members are destroyed in reverse, so the page state goes
    // first, while the session it was built from still exists in reg.
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

// Values go in through the screen as an operator would enter them; the form model is used only to
// tell when a save is over and what it reported. Results are then checked outside the form as
// well: in the register's database and at the fake printer.
TEST_F(DevicesOptionsScreenTest, ThePrinterFormIsTypedInAndTheTestPrintReachesThePrinter) {
    venquil::testing::FakeEscPosPrinter printer;
    QmlScreenHarness screen;
    load(screen);
    // Navigation goes straight to the page state with the key of the destination, so the test does
    // not depend on the drawer being opened and tapped.
    page->_handleDrawerNavigation(QStringLiteral("printersEnApparaten"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("network-printer-setup-form")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-tab-printers")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("admin-tab-netwerk")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("open-print-buffer-button")));
    auto* pageModel = modelOf<PrintersDevicesPageModel>(screen, QStringLiteral("printers-devices-page"));
    ASSERT_NE(pageModel, nullptr);
    NetworkPrinterSetupFormModel* form = pageModel->form();
    ASSERT_NE(form, nullptr);
    // Cards are numbered from 0 in item names and model calls: 0 is the receipt printer, 1 the bar
    // printer. Messages to the operator count from 1, so card 1 is called "Printer 2" there.
    EXPECT_EQ(screen.property(QStringLiteral("printer-naam-0-value"), "text").toString(),
              "Rekening/kassabon printer");
    EXPECT_EQ(screen.property(QStringLiteral("printer-naam-1-value"), "text").toString(), "Bar printer");
    EXPECT_EQ(screen.property(QStringLiteral("printer-opslag-status-text"), "text").toString(),
              "Wijzigingen worden direct bewaard.");
    screen.saveScreenshot(QStringLiteral("printers-unconfigured-wide"));

    enterDigits(screen, QStringLiteral("kassanummer-veld"), QStringLiteral("7"));
    // saving() alone would not do: it is false before a save begins as well as after it.
    // savedOnce() makes the wait hold until a save has really gone through.
    ASSERT_TRUE(screen.waitFor([&] { return !form->saving() && form->savedOnce(); }));
    // The number is stored as plain 7 and padded to three digits for display only, as the database
    // check below shows.
    EXPECT_EQ(screen.property(QStringLiteral("kassanummer-veld-value"), "text").toString(), "007");
    const QString location = reg->deps->locationId;
    // Asks the repository directly, so the form's own state cannot hide a value that was not
    // written. As long as no number is stored the empty optional differs from 7, and the wait goes
    // on.
    ASSERT_TRUE(screen.waitFor([&] {
        return reg->db.run([location](AppDatabase& d) {
            return DeviceReceiptSequenceRepository(d).getDeviceNumber(location);
        }) == std::optional<qint64>(7);
    }));

    // The card's fields can lie below the visible part of the form, and a tap needs its target
    // inside the window.
    reveal(screen, QStringLiteral("network-printer-setup-scroll"), QStringLiteral("printer-host-0"));
    enterText(screen, QStringLiteral("printer-host-0"), printer.host());
    // The port is asked of the fake printer at run time, so the test does not rely on a fixed port
    // being free.
    enterDigits(screen, QStringLiteral("printer-poort-0"), QString::number(printer.port()));
    ASSERT_TRUE(screen.waitFor([&] { return !form->saving(); }));
    settle(screen);
    EXPECT_EQ(form->statusText(), "Opgeslagen. Wijzigingen worden direct bewaard.");
    // Success is judged at the receiving end: one job must have reached the printer within the
    // waiting time, whatever the screen says about it.
    ASSERT_TRUE(screen.click(QStringLiteral("test-afdruk-0")));
    EXPECT_TRUE(printer.waitForJobs(1, 8000));

    // 1000 is refused with a retry; nothing of that save is stored.
    reveal(screen, QStringLiteral("network-printer-setup-scroll"), QStringLiteral("kassanummer-veld"));
    // 1000 is the first value above the range. The number dialog itself accepts the four digits
    // and closes; the refusal comes afterwards from the form and appears in its status line.
    enterDigits(screen, QStringLiteral("kassanummer-veld"), QStringLiteral("1000"));
    ASSERT_TRUE(screen.waitForProperty(
        QStringLiteral("printer-opslag-status-text"), "text",
        QStringLiteral("Niet opgeslagen: Kassanummer moet tussen 001 en 999 liggen.")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("printer-opslag-opnieuw")));
    screen.saveScreenshot(QStringLiteral("printers-refused-wide"));
    photograph(screen, QStringLiteral("network-printer-setup-scroll"), QStringLiteral("printers-form-wide"));
    // The running window is resized instead of loading a new one, so this also exercises the
    // change of layout with a form already in use. The layout has to settle before the flickable
    // is looked up again.
    screen.view().resize(720, 900);
    settle(screen);
    photograph(screen, QStringLiteral("network-printer-setup-scroll"),
               QStringLiteral("printers-form-narrow"));
}

// The search is started on screen and then observed while it is still running, so the order of the
// checks matters: first the open search, then an edit in the middle of it, and only then the
// waiting for results.
TEST_F(DevicesOptionsScreenTest, TheScreenStaysResponsiveDuringANetworkSearch) {
    venquil::testing::FakeEscPosPrinter printer;
    QmlScreenHarness screen;
    load(screen);
    page->_handleDrawerNavigation(QStringLiteral("printersEnApparaten"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("network-printer-setup-form")); }));
    auto* pageModel = modelOf<PrintersDevicesPageModel>(screen, QStringLiteral("printers-devices-page"));
    ASSERT_NE(pageModel, nullptr);
    // A search over 127.0.0.1 to .254 on the fake printer's port: only the printer answers.
    class Loopback final : public PrinterProbeAddressSource {
    public:
        // Both ends count, so 254 addresses are tried. They all belong to the loopback range,
        // which on Linux is the machine itself, so the probes do not go out to the network the
        // test machine is on.
        QStringList probeAddresses() override {
            QStringList hosts;
            for (int i = 1; i <= 254; ++i)
                hosts.push_back(QStringLiteral("127.0.0.%1").arg(i));
            return hosts;
        }
    };
    // The override changes only the address source and the port; the other services stay as the
    // page model made them. It works on the services a form is built with, so it is set before
    // reload(). The lambda refers to printer, which is declared before the screen and so outlives
    // it.
    pageModel->setServicesOverride([&](PrinterSetupFormServices& services) {
        services.probeAddresses = std::make_shared<Loopback>();
        services.probePort = printer.port();
    });
    pageModel->reload();
    ASSERT_TRUE(screen.waitFor([&] { return pageModel->form() && pageModel->formKey() != QString(); }));
    // The reload made new default ids: wait for the fresh form.
    screen.settle();
    // The form is fetched only now: a pointer taken before the reload would belong to the form
    // that was replaced.
    NetworkPrinterSetupFormModel* form = pageModel->form();
    reveal(screen, QStringLiteral("network-printer-setup-scroll"), QStringLiteral("zoek-netwerk-1"));
    ASSERT_TRUE(screen.click(QStringLiteral("zoek-netwerk-1")));
    // The click came back while the probes are still open: the scan does not hold the event loop.
    EXPECT_TRUE(form->discovering());
    // No dialog is open yet, and the search button is locked, so a second tap cannot start another
    // search next to the running one.
    EXPECT_EQ(form->dialogKind(), "");
    EXPECT_FALSE(screen.property(QStringLiteral("zoek-netwerk-1"), "enabled").toBool());
    // A change during the scan is saved at once (the save may even be done already).
    const int savesBefore = form->savesStarted();
    form->setLabel(1, QStringLiteral("Bar boven"));
    // No turn of the event loop lies between setLabel() and this check, so the save must have been
    // started inside the call itself and cannot have been put off until the search ends.
    EXPECT_EQ(form->savesStarted(), savesBefore + 1);
    // This wait gets a longer limit than the others, because the search has to work through its
    // 254 addresses before the row can be counted on.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("printer-zoek-rij-0")); }, 20000));
    screen.saveScreenshot(QStringLiteral("printers-search-dialog-wide"));
    ASSERT_TRUE(screen.click(QStringLiteral("printer-zoek-rij-0")));
    // Choosing the row fills in the host of card 1 and saves again, so both the search and that
    // save have to be over before anything is read back.
    ASSERT_TRUE(screen.waitFor([&] { return !form->saving() && !form->discovering(); }));
    settle(screen);
    EXPECT_EQ(screen.property(QStringLiteral("printer-host-1-value"), "text").toString(), "127.0.0.1");
    // The stored routing must hold both changes: the label set during the search and the host
    // chosen after it. This shows that the second save did not put back the label from before the
    // search.
    const auto stored = reg->db.run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
    ASSERT_TRUE(stored);
    const auto routing = NetworkPrinterRoutingConfigV2::decodeAny(stored->extendedRoutingJson);
    EXPECT_EQ(routing->printers[1].host, "127.0.0.1");
    EXPECT_EQ(routing->printers[1].label, "Bar boven");
}

// One page state is taken through all panels, first wide and then narrow, so switching tabs and
// resizing are tested together with the panels themselves.
TEST_F(DevicesOptionsScreenTest, TheOptionsPageOpensOnReceiptBrandingAndShowsEachPanel) {
    QmlScreenHarness screen;
    load(screen);
    page->_handleDrawerNavigation(QStringLiteral("opties"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("receipt-branding-panel")); }));
    for (const char* tab : {"admin-tab-printers", "admin-tab-bon-branding", "admin-tab-betaalwijzen",
                            "admin-tab-netwerk", "admin-tab-email"})
        EXPECT_TRUE(screen.isShown(QString::fromLatin1(tab))) << tab;
    auto* branding = modelOf<ReceiptBrandingPanelModel>(screen, QStringLiteral("receipt-branding-panel"));
    ASSERT_NE(branding, nullptr);
    // The texts are set only after loading has ended; otherwise the loaded settings could still
    // arrive and replace them.
    ASSERT_TRUE(screen.waitFor([&] { return !branding->loading(); }));
    branding->setHeaderText(QStringLiteral("Welkom bij De Haven\nHavenstraat 12"));
    branding->setFooterText(QStringLiteral("Bedankt!"));
    ASSERT_TRUE(screen.click(QStringLiteral("options-receipt-save")));
    // Only the end of the save is awaited here, not its outcome. That the texts are really stored
    // is checked in the keyboard test at the end, which first gives the register the role it needs
    // for it.
    ASSERT_TRUE(screen.waitFor([&] { return !branding->saving(); }));
    settle(screen);
    photograph(screen, QStringLiteral("receipt-branding-scroll"), QStringLiteral("options-branding-wide"));

    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-betaalwijzen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("payment-methods-add-button")); }));
    settle(screen);
    screen.saveScreenshot(QStringLiteral("options-payment-methods-wide"));
    ASSERT_TRUE(screen.click(QStringLiteral("payment-methods-add-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("payment-method-save-button")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("payment-method-allow-negative-field")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("payment-method-change-drawer-field")));
    screen.saveScreenshot(QStringLiteral("options-payment-method-dialog-wide"));
    // The dialog is left by cancelling, so no payment method is added and the narrow round later
    // starts from the same list. The wait after it keeps the next tap from landing while the
    // dialog is still open.
    ASSERT_TRUE(screen.click(QStringLiteral("payment-method-cancel-button")));
    ASSERT_TRUE(
        screen.waitFor([&] { return !screen.isShown(QStringLiteral("payment-method-save-button")); }));

    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-email")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("email-settings-save")); }));
    screen.saveScreenshot(QStringLiteral("options-email-wide"));

    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-netwerk")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("devices-network-panel-slot")); }));

    screen.view().resize(720, 900);
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-bon-branding")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("receipt-branding-scroll")); }));
    settle(screen);
    photograph(screen, QStringLiteral("receipt-branding-scroll"), QStringLiteral("options-branding-narrow"));
    // At 480 px the logo pickers' hint wraps inside the window.
    screen.view().resize(480, 900);
    settle(screen);
    // The right edge is computed in window coordinates and must not pass 480. The lower limit on
    // the width belongs to it: a hint squeezed to nothing, say width 0 at x = 20, would end at 20
    // and pass the first check without being readable.
    for (const char* hint : {"header-logo-hint", "footer-logo-hint"}) {
        QQuickItem* item = screen.find(QString::fromLatin1(hint));
        ASSERT_NE(item, nullptr) << hint;
        EXPECT_LE(item->mapToScene(QPointF(item->width(), 0)).x(), 480.0) << hint;
        EXPECT_GT(item->width(), 100.0) << hint;
    }
    photograph(screen, QStringLiteral("receipt-branding-scroll"), QStringLiteral("options-branding-480"));
    screen.view().resize(720, 900);
    settle(screen);
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-betaalwijzen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("payment-methods-add-button")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("payment-methods-add-button")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("payment-method-save-button")); }));
    screen.saveScreenshot(QStringLiteral("options-payment-method-dialog-narrow"));
    ASSERT_TRUE(screen.click(QStringLiteral("payment-method-cancel-button")));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-email")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("email-settings-save")); }));
    screen.saveScreenshot(QStringLiteral("options-email-narrow"));
}

// A five-digit port and a long address stay whole on a narrow screen as on a wide one; the tab bars of
// "Apparaten" and "Opties" are photographed narrow and wide.
TEST_F(DevicesOptionsScreenTest, ThePrinterCardKeepsAddressAndPortWholeAtEveryWidth) {
    QmlScreenHarness screen(QSize(480, 900));
    load(screen);
    page->_handleDrawerNavigation(QStringLiteral("printersEnApparaten"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("network-printer-setup-form")); }));
    auto* pageModel = modelOf<PrintersDevicesPageModel>(screen, QStringLiteral("printers-devices-page"));
    ASSERT_NE(pageModel, nullptr);
    NetworkPrinterSetupFormModel* form = pageModel->form();
    ASSERT_NE(form, nullptr);
    screen.saveScreenshot(QStringLiteral("printers-tabs-narrow"));
    reveal(screen, QStringLiteral("network-printer-setup-scroll"), QStringLiteral("printer-host-0"));
    // Nothing has to answer at this address: it is only stored and displayed. With fifteen
    // characters it is as long as a dotted address gets.
    enterText(screen, QStringLiteral("printer-host-0"), QStringLiteral("192.168.100.200"));
    enterDigits(screen, QStringLiteral("printer-poort-0"), QStringLiteral("33445"));
    ASSERT_TRUE(screen.waitFor([&] { return !form->saving(); }));
    // The values are typed once, at the smallest width, and then read at each size, so the larger
    // layouts must show what was entered in the narrow one.
    for (const QSize size : {QSize(480, 900), QSize(720, 900), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        screen.view().resize(size);
        settle(screen);
        reveal(screen, QStringLiteral("network-printer-setup-scroll"), QStringLiteral("printer-host-0"));
        EXPECT_EQ(screen.property(QStringLiteral("printer-poort-0-value"), "text").toString(), "33445");
        // Comparing the text is not enough, because a QML Text keeps its full string even when it
        // is drawn shortened with dots. Only "truncated" tells whether the operator sees all of
        // it.
        EXPECT_FALSE(screen.property(QStringLiteral("printer-poort-0-value"), "truncated").toBool());
        EXPECT_EQ(screen.property(QStringLiteral("printer-host-0-value"), "text").toString(),
                  "192.168.100.200");
        EXPECT_FALSE(screen.property(QStringLiteral("printer-host-0-value"), "truncated").toBool());
        screen.saveScreenshot(QStringLiteral("printers-card-") + QString::number(size.width()));
    }

    page->_handleDrawerNavigation(QStringLiteral("opties"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("receipt-branding-panel")); }));
    settle(screen);
    screen.saveScreenshot(QStringLiteral("options-tabs-wide"));
    screen.view().resize(480, 900);
    settle(screen);
    screen.saveScreenshot(QStringLiteral("options-tabs-narrow"));
}

// The system's printers are named as this platform's (no Windows on Linux), a serial card takes a typed port,
// and a refused save is read whole on a narrow screen.
TEST_F(DevicesOptionsScreenTest, SystemPrintersAndSerialPortsAreNamedAsOnThisPlatform) {
    QmlScreenHarness screen;
    load(screen);
    page->_handleDrawerNavigation(QStringLiteral("printersEnApparaten"));
    // A narrow screen builds the page anew (tabs above the form), with a form of its own.
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        screen.view().resize(size);
        settle(screen);
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("network-printer-setup-form")); }));
        // Looked up again for each width: the narrow page comes with a model of its own, so
        // pointers from the wide round must not be carried over.
        auto* pageModel = modelOf<PrintersDevicesPageModel>(screen, QStringLiteral("printers-devices-page"));
        ASSERT_NE(pageModel, nullptr);
        NetworkPrinterSetupFormModel* form = pageModel->form();
        ASSERT_NE(form, nullptr);
        form->setTransport(0, QStringLiteral("serial"));
        // Card 1 is switched to a system printer without one being chosen, and that is what makes
        // the save fail. The wait therefore asks for an error status and not just for the end of
        // saving.
        form->setTransport(1, QStringLiteral("windows"));
        ASSERT_TRUE(screen.waitFor([&] { return !form->saving() && form->statusError(); }));
        settle(screen);
        EXPECT_EQ(form->statusText(),
                  "Niet opgeslagen: Printer 2 (Bar printer): kies een printer van het systeem.");
        EXPECT_FALSE(screen.property(QStringLiteral("printer-opslag-status-text"), "truncated").toBool());
        // "windows" is only the internal key of this transport, used in item names and stored
        // values; what the operator reads is the label, which names CUPS here.
        EXPECT_EQ(screen.property(QStringLiteral("windows-printer-1"), "label").toString(),
                  "Printer van het systeem (CUPS)");
        // A port is typed whether or not the machine lists any: in the only field, or beside the list.
        const bool listed = form->serialPortNames().size() > 0;
        // Which branch is taken depends on the serial ports of the machine running the test; both
        // lead to a field that accepts typing.
        const QString typed =
            listed ? QStringLiteral("printer-com-typed-0") : QStringLiteral("printer-com-0");
        reveal(screen, QStringLiteral("network-printer-setup-scroll"), typed);
        ASSERT_TRUE(screen.isShown(typed));
        enterText(screen, typed, QStringLiteral("/dev/serial/by-id/usb-Bon-if00-port0"));
        settle(screen);
        // The port is read from the form's cards, not from the database: as long as card 1 lacks a
        // printer, the form as a whole is refused, yet the typed value must remain in the form.
        EXPECT_EQ(form->cards()[0].toMap()[QStringLiteral("comPort")].toString(),
                  "/dev/serial/by-id/usb-Bon-if00-port0");
        screen.saveScreenshot(QStringLiteral("printers-serial-") + QString::number(size.width()));
        reveal(screen, QStringLiteral("network-printer-setup-scroll"), QStringLiteral("windows-printer-1"));
        screen.saveScreenshot(QStringLiteral("printers-system-") + QString::number(size.width()));
    }
}

// The print system stops answering: under a card's system printer choice the form says so, in full, and the
// stored queue stays chosen, wide and narrow.
TEST_F(DevicesOptionsScreenTest, APrintSystemThatDoesNotAnswerIsSaidAndTheStoredQueueStaysChosen) {
    // The test keeps its own reference to the spooler, so that it can switch the answers off and
    // on while the register is using it.
    auto spooler =
        std::make_shared<venquil::testing::FakePrinterSpooler>(QStringList{"Bonprinter", "Keuken"});
    // The fake is put in place before the refresh and before the screen is loaded, so the first
    // form already works with its two queues.
    reg->deps->windowsPrinters = spooler;
    PosShellController& controller = reg->session->controller();
    // QCoro::waitFor() runs an event loop until the coroutine has finished, so the printer list is
    // up to date on the next line.
    QCoro::waitFor(controller.refreshPrintManagement());
    QmlScreenHarness screen;
    load(screen);
    page->_handleDrawerNavigation(QStringLiteral("printersEnApparaten"));
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        screen.view().resize(size);
        settle(screen);
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("network-printer-setup-form")); }));
        auto* pageModel = modelOf<PrintersDevicesPageModel>(screen, QStringLiteral("printers-devices-page"));
        ASSERT_NE(pageModel, nullptr);
        NetworkPrinterSetupFormModel* form = pageModel->form();
        ASSERT_NE(form, nullptr);
        // Only the wide round goes in here. In the narrow round the new form reads "windows" and
        // "Bonprinter" back from storage, which is the very thing to be shown: the stored queue
        // survives. The status is checked after both steps, because a card without a chosen
        // printer is refused in between, as in the test above.
        if (form->cards()[0].toMap()[QStringLiteral("transport")].toString() != QStringLiteral("windows")) {
            form->setTransport(0, QStringLiteral("windows"));
            ASSERT_TRUE(screen.waitFor([&] { return !form->saving(); }));
            form->setWindowsPrinter(0, QStringLiteral("Bonprinter"));
            ASSERT_TRUE(screen.waitFor([&] { return !form->saving(); }));
            settle(screen);
            ASSERT_FALSE(form->statusError()) << form->statusText().toStdString();
        }
        // Switching the fake off changes nothing on screen by itself; the refresh is what makes
        // the register ask again and pass the missing answer on to the form.
        spooler->answerList(false);
        QCoro::waitFor(controller.refreshPrintManagement());
        settle(screen);
        reveal(screen, QStringLiteral("network-printer-setup-scroll"), QStringLiteral("windows-printer-0"));
        const QString note = QStringLiteral("windows-printer-note-0");
        EXPECT_TRUE(screen.isShown(note));
        EXPECT_EQ(
            screen.property(note, "text").toString(),
            "Het printsysteem (CUPS) antwoordt niet; de opgeslagen printer blijft staan. Open dit scherm "
            "opnieuw zodra CUPS weer draait.");
        EXPECT_FALSE(screen.property(note, "truncated").toBool());
        // Two separate things are compared: the value the field holds and the text its box
        // displays. With no list to choose from, a box could keep the value and still display
        // nothing.
        EXPECT_EQ(screen.property(QStringLiteral("windows-printer-0"), "selected").toString(), "Bonprinter");
        EXPECT_EQ(screen.property(QStringLiteral("windows-printer-0-box"), "currentText").toString(),
                  "Bonprinter");
        screen.saveScreenshot(QStringLiteral("printers-system-no-answer-") + QString::number(size.width()));
        // With the answers back the note must go away. It also leaves the spooler working for the
        // next width, which starts by building a new form.
        spooler->answerList(true);
        QCoro::waitFor(controller.refreshPrintManagement());
        settle(screen);
        EXPECT_FALSE(screen.isShown(note));
    }
}

// A settings manager without the devices right sees the printer form inside "Opties", all of it disabled.
TEST_F(DevicesOptionsScreenTest, WithoutTheDevicesRightThePrinterFormInOptionsIsDisabled) {
    // The role is changed between signing out and signing in, so the new session starts with the
    // reduced rights.
    reg->signOut();
    reg->db.run([](AppDatabase& d) {
        // The comma after the entry is part of the pattern, so the list remains valid JSON once
        // the entry is cut out. It matches only where another entry follows; the wait below
        // confirms that the right is really gone. There is no WHERE, so the statement covers all
        // roles.
        d.connection().execute("UPDATE local_pos_roles SET permissions_json = replace(permissions_json, "
                               "'\"devices.manage\",', '')");
    });
    reg->signIn();
    // Both halves are needed: the right to change settings must remain, since the test goes in
    // through "opties", and the devices right must be missing.
    ASSERT_TRUE(reg->waitUntil([&] {
        const PermissionSettings& p = reg->session->settings().settings().permissions;
        return p.canChangeSettings && !p.canManageDevices;
    })) << "the role's rights did not arrive";
    QmlScreenHarness screen;
    load(screen);
    page->_handleDrawerNavigation(QStringLiteral("opties"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("receipt-branding-panel")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("admin-tab-printers")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("network-printer-setup-form")); }));
    settle(screen);
    for (const char* name : {"kassanummer-veld", "printer-toevoegen", "printer-naam-0", "printer-host-0",
                             "printer-poort-0", "zoek-netwerk-0", "receipt-printer-dropdown"})
        EXPECT_FALSE(screen.property(QString::fromLatin1(name), "enabled").toBool()) << name;
    // Besides reading "enabled", the test tries a real tap, which has to be turned down.
    EXPECT_FALSE(screen.click(QStringLiteral("printer-toevoegen")));
    screen.saveScreenshot(QStringLiteral("options-printers-without-devices-right"));
    const auto stored = reg->db.run([](AppDatabase& d) { return PrintRoutingSettingsRepository(d).load(); });
    // An empty result means that no routing was ever written: neither the refused tap nor merely
    // showing the form stores a set of defaults.
    EXPECT_FALSE(stored.has_value());
}

// The receipt texts take both keyboards: the physical one where the focus is, and the on-screen keyboard
// that opens below the tapped box (Enter a new line; its close key folds it away, the text stays).
TEST_F(DevicesOptionsScreenTest, TheReceiptTextsTakeThePhysicalAndTheOnscreenKeyboard) {
    // The main register keeps the master data, so the texts can be saved here.
    VenquilNetworkSettings network;
    // The role is given under this register's own device id, and before the screen is loaded, so
    // the panel finds a register that may save from the start.
    network.deviceId = reg->deps->deviceId;
    network.role = VenquilDeviceRole::hub;
    reg->deps->networkProviders->setSettings(network);
    QmlScreenHarness screen;
    load(screen);
    QQuickView* window = &screen.view();
    page->_handleDrawerNavigation(QStringLiteral("opties"));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("receipt-branding-panel")); }));
    auto* branding = modelOf<ReceiptBrandingPanelModel>(screen, QStringLiteral("receipt-branding-panel"));
    ASSERT_NE(branding, nullptr);
    ASSERT_TRUE(screen.waitFor([&] { return !branding->loading(); }));
    branding->setHeaderText(QString());
    branding->setFooterText(QString());
    settle(screen);
    // Taps one key of one particular keyboard. Header and footer keyboards use the same key names,
    // "onscreen-key-close" for example, so a search over the whole screen could hit the wrong one;
    // only the children of the given keyboard are looked at. A missing keyboard, a missing key and
    // a hidden key all return false, and nothing is clicked.
    const auto tapKey = [&](const QString& keyboard, const QString& key) {
        QQuickItem* board = screen.find(keyboard);
        // The keys are the keyboard's own child items.
        QQuickItem* item = nullptr;
        for (QQuickItem* child : board ? board->childItems() : QList<QQuickItem*>())
            if (child->objectName() == key)
                item = child;
        if (!item || !item->isVisible())
            return false;
        // The centre of the key in scene coordinates is used as the window position of the click,
        // as the scene fills the window from its top left corner.
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        screen.settle();
        return true;
    };
    const QString headerKeyboard = QStringLiteral("receipt-header-text-keyboard");
    const QString footerKeyboard = QStringLiteral("receipt-footer-text-keyboard");
    EXPECT_FALSE(screen.isShown(headerKeyboard));

    // A tap on the box opens its keyboard; the physical keyboard types where the focus is.
    ASSERT_TRUE(screen.click(QStringLiteral("receipt-header-text-input")));
    EXPECT_TRUE(screen.isShown(headerKeyboard));
    EXPECT_DOUBLE_EQ(screen.find(headerKeyboard)->height(), 300);
    screen.typeKeys("Welkom");
    QTest::keyClick(window, Qt::Key_Return);
    screen.typeKeys("Kade 12");
    QTest::keyClick(window, Qt::Key_Backspace);
    // Return has become a line break, and Backspace has taken the last character: "Kade 12" is now
    // "Kade 1".
    EXPECT_EQ(branding->headerText(), "Welkom\nKade 1");
    // The on-screen keys write at the same caret; its Enter starts a new line.
    for (const char* key :
         {"onscreen-key-enter", "onscreen-key-shift", "onscreen-key-B", "onscreen-key-a", "onscreen-key-r"})
        ASSERT_TRUE(tapKey(headerKeyboard, QString::fromLatin1(key))) << key;
    // Key names follow the shift state: after shift the key is found as "B", and the next ones
    // again as "a" and "r". Shift therefore holds for a single letter, which gives "Bar".
    EXPECT_EQ(branding->headerText(), "Welkom\nKade 1\nBar");
    reveal(screen, QStringLiteral("receipt-branding-scroll"), QStringLiteral("receipt-header-text"));
    screen.saveScreenshot(QStringLiteral("options-branding-keyboard-wide"));

    // The close key folds the keyboard away and keeps the text; the physical keyboard still types; the
    // next tap on the box brings the keyboard back.
    ASSERT_TRUE(tapKey(headerKeyboard, QStringLiteral("onscreen-key-close")));
    EXPECT_FALSE(screen.isShown(headerKeyboard));
    EXPECT_EQ(branding->headerText(), "Welkom\nKade 1\nBar");
    // No tap comes before this key press, so it also shows that closing the keyboard has left the
    // focus in the box.
    QTest::keyClick(window, '!');
    EXPECT_EQ(branding->headerText(), "Welkom\nKade 1\nBar!");
    ASSERT_TRUE(screen.click(QStringLiteral("receipt-header-text-input")));
    EXPECT_TRUE(screen.isShown(headerKeyboard));

    // The footer box takes over both keyboards.
    reveal(screen, QStringLiteral("receipt-branding-scroll"), QStringLiteral("receipt-footer-text"));
    ASSERT_TRUE(screen.click(QStringLiteral("receipt-footer-text-input")));
    // Only one keyboard is open at a time: tapping the footer box must fold away the one under the
    // header without its close key being used.
    EXPECT_FALSE(screen.isShown(headerKeyboard));
    EXPECT_TRUE(screen.isShown(footerKeyboard));
    screen.typeKeys("Tot ziens");
    ASSERT_TRUE(tapKey(footerKeyboard, QStringLiteral("onscreen-key-space")));
    ASSERT_TRUE(tapKey(footerKeyboard, QStringLiteral("onscreen-numpad-2")));
    EXPECT_EQ(branding->footerText(), "Tot ziens 2");
    // A pasted address on a line of its own.
    QGuiApplication::clipboard()->setText(QStringLiteral("www.dehaven.nl"));
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(branding->footerText(), "Tot ziens 2\nwww.dehaven.nl");
    // The header is compared again to make sure that none of the keys meant for the footer went to
    // the box that had the focus before.
    EXPECT_EQ(branding->headerText(), "Welkom\nKade 1\nBar!");
    ASSERT_TRUE(tapKey(footerKeyboard, QStringLiteral("onscreen-key-close")));

    reveal(screen, QStringLiteral("receipt-branding-scroll"), QStringLiteral("options-receipt-save"));
    // A spy records signals only from its creation on, so it has to exist before the save is
    // tapped. The last message is the one that counts, in case others came before it; its text is
    // the signal's first argument.
    QSignalSpy snacks(branding, &OptionsPanelModel::snackShown);
    ASSERT_TRUE(screen.click(QStringLiteral("options-receipt-save")));
    ASSERT_TRUE(screen.waitFor([&] { return !branding->saving(); }));
    settle(screen);
    ASSERT_FALSE(snacks.isEmpty());
    EXPECT_EQ(snacks.last().at(0).toString(), "Bon-instellingen opgeslagen.");
    // The text is kept as one string, and linesOf() splits it at the line breaks: two of them make
    // three lines.
    EXPECT_EQ(ReceiptBrandingPanelModel::linesOf(branding->headerText()),
              QStringList({"Welkom", "Kade 1", "Bar!"}));

    // Narrow, the keyboard below the box is the taller one of a compact screen and stays inside the window.
    screen.view().resize(480, 900);
    settle(screen);
    // The narrow page lays the panel out anew and reads the saved text back.
    ASSERT_TRUE(screen.waitFor([&] {
        // Waiting for the exact text also keeps the next tap from coming before the new panel has
        // finished loading.
        return screen.property(QStringLiteral("receipt-header-text-input"), "text").toString() ==
               "Welkom\nKade 1\nBar!";
    }));
    reveal(screen, QStringLiteral("receipt-branding-scroll"), QStringLiteral("receipt-header-text"));
    ASSERT_TRUE(screen.click(QStringLiteral("receipt-header-text-input")));
    ASSERT_TRUE(screen.isShown(headerKeyboard));
    QQuickItem* board = screen.find(headerKeyboard);
    EXPECT_DOUBLE_EQ(board->height(), 360);
    EXPECT_LE(board->mapToScene(QPointF(board->width(), 0)).x(), 480.0);
    // Opening the keyboard can change the layout around the box, so the view is scrolled once more
    // before the picture is taken.
    reveal(screen, QStringLiteral("receipt-branding-scroll"), QStringLiteral("receipt-header-text"));
    screen.saveScreenshot(QStringLiteral("options-branding-keyboard-480"));
}

} // namespace devices_options_screen_test
