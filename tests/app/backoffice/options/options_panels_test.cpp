// The options page's panels over the example shop's real register database: the page's tabs, receipt
// branding (line rules, logo choice, the extra register's refusal), the e-mail panel at a fake customer
// API on loopback with each failure text, and the payment methods (dialog defaults, quick checkout moving
// from one method to another, deactivation, deletion).

#include "app/backoffice/devices/printers_devices_page_model.h"
#include "app/backoffice/options/email_settings_panel_model.h"
#include "app/backoffice/options/options_page_model.h"
#include "app/backoffice/options/payment_methods_panel_model.h"
#include "app/backoffice/settings/settings_page_model.h"
#include "app/backoffice/users/users_page_model.h"
#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/repositories/catalogue/payment_method_repository.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "services/email/location_email_settings_client.h"
#include "services/settings/location_email_settings_notifier.h"
#include "support/fake_customer_api.h"
#include "support/qstring_print.h"
#include "support/screen_font.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QSignalSpy>

#include <nlohmann/json.hpp>

namespace options_panels_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::CannedResponse;
using venquil::testing::FakeCustomerApi;

// The tenant openEmail uses by default. The panel accepts it as linked to the portal, whereas
// "lokaal-1234" in its place makes a save refuse.
const QString kCloudTenant = QStringLiteral("3f1c2a4e-8b7d-4c1e-9a2b-5d6e7f8a9b0c");

// Stands in for the file dialog and answers at once, without a window. The answer is read when
// pickImageFile runs, so a test sets `next` before it calls pickLogo.
class ScriptedPicker final : public FilePicker {
public:
    // Empty means that the user cancelled the dialog.
    std::optional<QString> next;
    QCoro::Task<std::optional<QString>> pickImageFile() override { co_return next; }
};

// Gives each test a signed-in main register with its own database. The panels are locals of the
// test body and hold a plain pointer to the session, so they are gone before the fixture releases
// `reg`.
class OptionsPanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reg = std::make_unique<SalesRegister>();
        // The role is set before signing in, because changes are refused on an extra register. The
        // wait that follows is needed since the permission to change settings is not there at
        // once; a panel opened earlier could still see the user as not allowed.
        setRole(VenquilDeviceRole::hub);
        reg->signIn();
        ASSERT_TRUE(reg->waitUntil(
            [&] { return reg->session->settings().settings().permissions.canChangeSettings; }));
    }
    // Replaces the network settings as a whole, with just the device id and the role filled in.
    // Tests also call it halfway to turn the same register into an extra one while a panel is
    // open.
    void setRole(VenquilDeviceRole role) {
        VenquilNetworkSettings settings;
        settings.deviceId = QStringLiteral("device-1");
        settings.role = role;
        reg->deps->networkProviders->setSettings(settings);
    }
    // Waits for an empty database job, then lets the event loop deliver results that have come in.
    // Handling a result can start another job, so this repeats. Six rounds are a fixed allowance,
    // not a condition: for work that can take longer, such as HTTP, use waitUntil on a state of
    // the model.
    void settle() {
        for (int i = 0; i < 6; ++i) {
            reg->deps->database.run([](AppDatabase&) {}).waitForFinished();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
    // Builds a new model that loads from the database, so opening a second panel after a save
    // shows what was really stored and not what the first panel remembers.
    template <typename Model> std::unique_ptr<Model> open() {
        auto model = std::make_unique<Model>();
        model->setSession(reg->session.get());
        settle();
        return model;
    }
    // Saves and waits for the snack that ends it.
    QString saveBranding(ReceiptBrandingPanelModel& panel) {
        // The spy is connected before save(), because a refusal may show its text while save() is
        // still running.
        QSignalSpy snacks(&panel, &OptionsPanelModel::snackShown);
        panel.save();
        reg->waitUntil([&] { return !panel.saving(); });
        // The saving flag can drop before the closing snack and the reload have been delivered.
        settle();
        return snacks.isEmpty() ? QString() : snacks.last().at(0).toString();
    }
    std::unique_ptr<SalesRegister> reg;
};

TEST_F(OptionsPanelsTest, ThePageOpensOnReceiptBrandingWithItsFiveTabs) {
    OptionsPageModel page;
    EXPECT_EQ(page.title(), "Opties");
    // Sections and tabs have separate keys: this section is "receiptBranding", while its tab has
    // the id "bon-branding".
    EXPECT_EQ(page.section(), "receiptBranding");
    QStringList labels, ids;
    for (const QVariant& tab : page.tabs()) {
        labels << tab.toMap()["label"].toString();
        ids << tab.toMap()["id"].toString();
    }
    EXPECT_EQ(labels, (QStringList{"Printers & apparaten", "Bon & branding", "Betaalwijzen",
                                   "Apparaten & netwerk", "E-mail rapporten"}));
    EXPECT_EQ(ids, (QStringList{"printers", "bon-branding", "betaalwijzen", "netwerk", "email"}));
    // An unknown section is ignored and leaves the current one open.
    page.setSection(QStringLiteral("onbekend"));
    EXPECT_EQ(page.section(), "receiptBranding");
    // Times are stored in UTC and shown in Dutch local time. In March that adds one hour, 08:07 to
    // 09:07; in June it adds two, which carries 23:59 on the 30th over to the next day and month.
    EXPECT_EQ(optionsFormatDate(QDateTime(QDate(2026, 3, 5), QTime(8, 7), Qt::UTC)), "05-03-2026 09:07");
    EXPECT_EQ(optionsFormatDate(QDateTime(QDate(2026, 6, 30), QTime(23, 59), Qt::UTC)), "01-07-2026 01:59");
    // Only the backslash counts as a folder separator here, so a path with forward slashes comes
    // back whole.
    EXPECT_EQ(logoFileName(QStringLiteral("C:\\logos\\kop.png")), "kop.png");
    EXPECT_EQ(logoFileName(QStringLiteral("/tmp/kop.png")), "/tmp/kop.png");
}

// The tab bars of "Opties", "Apparaten", "Instellingen" and "Gebruikers" draw every icon from the screens'
// font (none shows as an empty box).
TEST(BackofficeTabIcons, EveryIconIsInTheScreensFont) {
    QStringList icons;
    // A tab that lacks the "icon" key adds an empty string instead of being skipped, so the check
    // for empty entries below can catch it.
    const auto collect = [&icons](const QVariantList& tabs) {
        for (const QVariant& tab : tabs)
            icons << tab.toMap().value(QStringLiteral("icon")).toString();
    };
    collect(OptionsPageModel().tabs());
    collect(PrintersDevicesTabsModel().tabs());
    collect(SettingsPageModel().tabs());
    collect(UsersPageModel().tabs());
    EXPECT_FALSE(icons.contains(QString())) << "a tab without an icon";
    EXPECT_EQ(venquil::testing::glyphsMissingFromScreenFont(icons), QStringList());
}

// Line rules work in two stages. linesOf cuts spaces at the end of a line but keeps leading ones
// and empty lines; saving then drops the empty lines. The three lines typed here are therefore two
// after a reload, with the indent of "Havenstraat 12" intact.
TEST_F(OptionsPanelsTest, ReceiptBrandingSavesAndReloadsLinesWithTheLineRules) {
    auto panel = open<ReceiptBrandingPanelModel>();
    ASSERT_FALSE(panel->loading());
    EXPECT_EQ(panel->headerText(), "");
    EXPECT_EQ(panel->lastSavedText(), "");
    EXPECT_TRUE(panel->canManage());

    panel->setHeaderText(QStringLiteral("Welkom   \n\n   Havenstraat 12"));
    panel->setFooterText(QString());
    EXPECT_EQ(ReceiptBrandingPanelModel::linesOf(panel->headerText()),
              (QStringList{"Welkom", "", "   Havenstraat 12"}));
    EXPECT_EQ(saveBranding(*panel), "Bon-instellingen opgeslagen.");
    auto reloaded = open<ReceiptBrandingPanelModel>();
    EXPECT_EQ(reloaded->headerText(), "Welkom\n   Havenstraat 12"); // the empty line is gone
    EXPECT_EQ(reloaded->footerText(), "");
    EXPECT_TRUE(reloaded->lastSavedText().startsWith("Laatste opslag: "));
    EXPECT_TRUE(reloaded->lastSavedText().endsWith(" · bron: local · sync: pending"));

    struct Case {
        const char* name;
        QString header;
        QString footer;
        const char* snack;
    };
    // Even positions hold "regel" and odd ones are empty, so six of the eleven lines have text.
    // The refusal shows that the limit of 10 counts lines before the empty ones are dropped.
    QStringList eleven;
    for (int i = 0; i < 11; ++i)
        eleven << (i % 2 ? QString() : QStringLiteral("regel"));
    // The lengths lie on both sides of the limit: 201 characters are refused and 200 are saved.
    // The messages differ for header and footer, so each limit is tried in both fields.
    const std::vector<Case> cases = {
        {"eleven header lines", eleven.join('\n'), QString(), "Bontekst boven: maximaal 10 regels."},
        {"eleven footer lines", QString(), eleven.join('\n'), "Bontekst onder: maximaal 10 regels."},
        {"201 characters above", QString(201, 'x'), QString(),
         "Bontekst boven: een regel is te lang (max. 200 tekens)."},
        {"201 characters below", QString(), QString(201, 'y'),
         "Bontekst onder: een regel is te lang (max. 200 tekens)."},
        {"200 characters", QString(200, 'x'), QString(), "Bon-instellingen opgeslagen."},
    };
    // One panel serves all cases, so both fields are set each time; otherwise a text refused in
    // one case would spoil the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reloaded->setHeaderText(c.header);
        reloaded->setFooterText(c.footer);
        EXPECT_EQ(saveBranding(*reloaded), c.snack);
        EXPECT_EQ(reloaded->headerText(), c.header); // a refused save keeps the edits
    }

    // The role changes while the panel is already open, so the refusal has to come from the save
    // itself and not from what the panel read on loading.
    setRole(VenquilDeviceRole::satellite);
    reloaded->setHeaderText(QStringLiteral("Op de extra kassa"));
    EXPECT_EQ(saveBranding(*reloaded),
              "Wijzigingen kunnen alleen worden uitgevoerd op de hoofdkassa of in online beheer.");
    EXPECT_EQ(reloaded->headerText(), "Op de extra kassa");
}

TEST_F(OptionsPanelsTest, ReceiptBrandingShowsTheFirstStartNamesUntilItIsSaved) {
    // What the receipts print before anything is saved: the location's names of the first start.
    const QString location = reg->deps->locationId;
    reg->db.run([location](AppDatabase& d) {
        LocalPosPresentationPrefsRepository(d).upsertCachedLocationInfo(
            location, QStringLiteral("Café De Hoek"), QStringLiteral("Centrum"));
    });
    auto panel = open<ReceiptBrandingPanelModel>();
    // Name and place become one line each. They are a fallback and not a saved setting, which is
    // why lastSavedText stays empty.
    EXPECT_EQ(panel->headerText(), "Café De Hoek\nCentrum");
    EXPECT_EQ(panel->lastSavedText(), "");

    panel->setHeaderText(QStringLiteral("De Hoek"));
    EXPECT_EQ(saveBranding(*panel), "Bon-instellingen opgeslagen.");
    // Once something is saved it replaces the fallback as a whole: "Centrum" does not come back as
    // a second line.
    EXPECT_EQ(open<ReceiptBrandingPanelModel>()->headerText(), "De Hoek");
}

TEST_F(OptionsPanelsTest, OnlyAReadableSmallImageBecomesALogo) {
    auto panel = open<ReceiptBrandingPanelModel>();
    auto picker = std::make_shared<ScriptedPicker>();
    panel->setFilePicker(picker);
    const QString folder = reg->db.folder();
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(image.save(folder + "/logo.png"));
    // The extension is right but the content is plain text, so a check on the file name alone
    // would let it through.
    QFile fake(folder + "/niet-een-plaatje.png");
    ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
    fake.write("geen png");
    fake.close();
    // A valid image that fails on size alone: 3000 by 3000 pixels take about 27 million bytes at
    // three bytes each, far over the limit of 1 MB, and a BMP is written here because it does not
    // shrink them as a PNG would.
    QImage large(3000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y)
        for (int x = 0; x < large.width(); ++x)
            large.setPixel(x, y, qRgb((x * 7 + y) & 255, (x * y) & 255, (x ^ y) & 255));
    ASSERT_TRUE(large.save(folder + "/groot.bmp"));

    QSignalSpy snacks(panel.get(), &OptionsPanelModel::snackShown);
    // Not an image, too large and not there at all: each refusal leaves the logo path empty and
    // shows one snack, hence the three counted afterwards.
    for (const char* refused : {"/niet-een-plaatje.png", "/groot.bmp", "/ontbreekt.png"}) {
        picker->next = folder + QString::fromLatin1(refused);
        panel->pickLogo(true);
        settle();
        EXPECT_EQ(panel->headerLogoPath(), "") << refused;
    }
    ASSERT_EQ(snacks.size(), 3);
    EXPECT_EQ(snacks[0].at(0).toString(),
              "Logo niet gebruikt: kies een PNG-, JPEG- of BMP-bestand van maximaal 1 MB.");

    // A good file is still accepted after refusals. The panel keeps the full path to the chosen
    // file, and the same path returns after a save and reload.
    picker->next = folder + "/logo.png";
    panel->pickLogo(true);
    settle();
    EXPECT_EQ(panel->headerLogoPath(), folder + "/logo.png");
    EXPECT_TRUE(panel->headerPreviewOk());
    picker->next = std::nullopt; // cancelled
    // The argument picks the logo: true is the header, false the footer. A cancelled choice leaves
    // the footer without a path and does not touch the header logo.
    panel->pickLogo(false);
    settle();
    EXPECT_EQ(panel->footerLogoPath(), "");
    EXPECT_EQ(saveBranding(*panel), "Bon-instellingen opgeslagen.");
    EXPECT_EQ(open<ReceiptBrandingPanelModel>()->headerLogoPath(), folder + "/logo.png");
    panel->clearLogo(true);
    EXPECT_EQ(panel->headerLogoPath(), "");
}

// Runs the e-mail panel over real HTTP against a fake API on this machine. The network manager
// belongs to the fixture, so it outlives the panels and clients that a test creates in its body.
class EmailPanelTest : public OptionsPanelsTest {
protected:
    // The notifier is put in before the session, so it is there when loading begins. Loading goes
    // over HTTP rather than through the database, so this waits for the panel's own flag instead
    // of calling settle(). An empty baseUrl plays a device on which no address was set.
    std::unique_ptr<EmailSettingsPanelModel> openEmail(std::optional<QString> baseUrl,
                                                       const QString& tenant = kCloudTenant) {
        auto panel = std::make_unique<EmailSettingsPanelModel>();
        auto client = std::make_shared<const LocationEmailSettingsClient>(network, baseUrl, 3000);
        panel->setNotifier(std::make_unique<LocationEmailSettingsNotifier>(
            client, PosDeviceIdentity{tenant, QStringLiteral("loc-1"), QStringLiteral("device-1")}));
        panel->setSession(reg->session.get());
        reg->waitUntil([&] { return !panel->loading(); });
        return panel;
    }
    // Returns the panel's error text, so an empty string means that the save succeeded.
    QString saveEmail(EmailSettingsPanelModel& panel) {
        panel.save();
        reg->waitUntil([&] { return !panel.saving(); });
        return panel.error();
    }
    QNetworkAccessManager network;
    FakeCustomerApi api;
};

TEST_F(EmailPanelTest, LoadsEditsAndSavesAtTheCustomerApi) {
    // The number 3 among the recipients is there on purpose: entries that are not strings are
    // skipped and the two addresses around it still load.
    api.respondJson("GET", "/customer/v1/email-settings", 200,
                    R"({"reportFromName":"De Haven","reportReplyTo":"info@dehaven.nl",)"
                    R"("reportDefaultRecipients":["a@dehaven.nl",3,"b@dehaven.nl"],)"
                    R"("reportSubjectTemplate":"Rapport {{date}}","logoUrl":"https://x/logo.png"})");
    api.respondJson("PUT", "/customer/v1/email-settings", 200, "{}");
    auto panel = openEmail(api.baseUrl());
    EXPECT_EQ(panel->fromName(), "De Haven");
    EXPECT_EQ(panel->recipients(), (QStringList{"a@dehaven.nl", "b@dehaven.nl"}));

    // Spaces around an address are removed before it is added, and the input field is cleared only
    // after an addition.
    panel->setNewRecipient(QStringLiteral("  c@dehaven.nl "));
    panel->addRecipient();
    EXPECT_EQ(panel->newRecipient(), "");
    panel->setNewRecipient(QStringLiteral("c@dehaven.nl"));
    panel->addRecipient(); // already there: nothing, the text stays
    EXPECT_EQ(panel->newRecipient(), "c@dehaven.nl");
    panel->setNewRecipient(QStringLiteral("C@dehaven.nl"));
    panel->addRecipient(); // other letter case: a second entry
    panel->setNewRecipient(QStringLiteral("geen-apenstaart"));
    panel->addRecipient();
    EXPECT_EQ(panel->recipients(),
              (QStringList{"a@dehaven.nl", "b@dehaven.nl", "c@dehaven.nl", "C@dehaven.nl"}));
    panel->removeRecipient(QStringLiteral("a@dehaven.nl"));
    // Trimming happens in the request and not in the field. A reply-to of spaces alone is sent as
    // null, not as an empty text.
    panel->setSubject(QStringLiteral("  Uw bon ({{receiptNumber}}) "));
    panel->setReplyTo(QStringLiteral("   "));
    QSignalSpy snacks(panel.get(), &OptionsPanelModel::snackShown);
    EXPECT_EQ(saveEmail(*panel), "");
    ASSERT_FALSE(snacks.isEmpty());
    EXPECT_EQ(snacks.last().at(0).toString(), "E-mailinstellingen opgeslagen.");
    EXPECT_EQ(panel->subject(), "  Uw bon ({{receiptNumber}}) "); // the field keeps what was typed
    const auto& put = api.requests().back();
    EXPECT_EQ(put.method, "PUT");
    const Json body = Json::parse(put.body.toStdString());
    EXPECT_EQ(body["tenantId"], kCloudTenant.toStdString());
    EXPECT_EQ(body["receiptSubjectTemplate"], "Uw bon ({{receiptNumber}})");
    EXPECT_TRUE(body["reportReplyTo"].is_null());
    EXPECT_EQ(body["reportSubjectTemplate"], "Rapport {{date}}"); // kept as delivered
    EXPECT_EQ(body["reportDefaultRecipients"].size(), 3u);
}

TEST_F(EmailPanelTest, ShowsEachFailureText) {
    // Loading succeeds with an empty object, so the errors below come from the saves alone.
    api.respondJson("GET", "/customer/v1/email-settings", 200, "{}");
    struct Case {
        const char* name;
        CannedResponse answer;
        const char* error;
    };
    // The text depends on the shape of the answer: a message is shown as it is, an object without
    // one gives a general text, and a body that is no object, such as this array, falls back to
    // the status code.
    const std::vector<Case> cases = {
        {"message of the API", {422, R"({"message":"Adres ongeldig"})"}, "Adres ongeldig"},
        {"object without message", {400, "{}"}, "Onbekende fout"},
        {"no JSON object", {500, "[\"kapot\"]"}, "HTTP 500"},
    };
    // The handler holds a reference to this variable, so a case changes the answer by assigning to
    // it. It has to stay in scope as long as requests can arrive.
    CannedResponse current;
    api.respondWith("PUT", "/customer/v1/email-settings",
                    [&current](const venquil::testing::RecordedRequest&) { return current; });
    auto panel = openEmail(api.baseUrl());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        current = c.answer;
        EXPECT_EQ(saveEmail(*panel), c.error);
    }
    panel->setReplyTo(QStringLiteral("info.dehaven.nl"));
    // The number of requests stays the same across the save, which proves that a wrong address is
    // refused before anything is sent.
    const std::size_t before = api.requests().size();
    EXPECT_EQ(saveEmail(*panel), "Ongeldig reply-to e-mailadres.");
    EXPECT_EQ(api.requests().size(), before);

    auto noAddress = openEmail(std::nullopt);
    EXPECT_EQ(noAddress->fromName(), "");
    EXPECT_EQ(saveEmail(*noAddress), "Geen Customer API basis-URL ingesteld op dit device.");
    // The API address is valid here; the tenant alone causes the refusal.
    auto notLinked = openEmail(api.baseUrl(), QStringLiteral("lokaal-1234"));
    EXPECT_EQ(
        saveEmail(*notLinked),
        "Deze kassa is niet zelf aan de portal gekoppeld. Stel e-mail in op de hoofdkassa of in de portal.");
}

class PaymentMethodsTest : public OptionsPanelsTest {
protected:
    // Opens the dialog, lets `edit` change it, saves, and waits for the reload.
    QString submit(PaymentMethodsPanelModel& panel, const QString& id,
                   const std::function<void(PaymentMethodDialogModel&)>& edit) {
        // Both spies are connected before the dialog opens, so a snack or a finish signal sent
        // during submit() is not missed.
        QSignalSpy snacks(&panel, &OptionsPanelModel::snackShown);
        QSignalSpy finished(&panel, &PaymentMethodsPanelModel::operationFinished);
        panel.openDialog(id);
        if (!panel.dialog())
            return QStringLiteral("no dialog");
        edit(*panel.dialog());
        panel.dialog()->submit();
        // A dialog that is still open was refused by its own checks. No operation started, so
        // waiting for operationFinished would run until the timeout; the snack already holds the
        // reason. The dialog is asked for again after submit() because saving closes it.
        if (panel.dialog())
            return snacks.isEmpty() ? QString() : snacks.last().at(0).toString();
        reg->waitUntil([&] { return finished.size() > 0; });
        settle();
        return snacks.isEmpty() ? QString() : snacks.last().at(0).toString();
    }
    // Reads the database directly, past the panel's list. Deleted methods are found too, which
    // lets a test look at their deletion time.
    std::optional<PaymentMethodEntry> stored(const QString& id) {
        return reg->db.run([id](AppDatabase& d) { return PaymentMethodRepository(d).findById(id); });
    }
    // Returns an empty list when the panel does not show the method. The last cell, index 4, tells
    // whether it is active: "Ja" or "Nee".
    QStringList rowCells(PaymentMethodsPanelModel& panel, const QString& id) {
        for (const QVariant& row : panel.rows()) {
            if (row.toMap()["id"].toString() == id)
                return row.toMap()["cells"].toStringList();
        }
        return {};
    }
};

TEST_F(PaymentMethodsTest, TheDialogStartsFromThePartDefaultsAndShowsFieldsByKind) {
    auto panel = open<PaymentMethodsPanelModel>();
    ASSERT_FALSE(panel->loading());
    EXPECT_EQ(rowCells(*panel, "cash"),
              (QStringList{"Contant (standaard)", "Contant", "Contant in lade", "Contant", "Ja"}));
    EXPECT_TRUE(panel->deleteButtons().isEmpty()); // built-in methods only

    // An empty id asks for a new method, an existing id opens that method for editing.
    panel->openDialog(QString());
    PaymentMethodDialogModel* dialog = panel->dialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Nieuwe betaalwijze");
    EXPECT_EQ(dialog->behavior(), "electronic");
    EXPECT_TRUE(dialog->isActive());
    EXPECT_FALSE(dialog->opensCashDrawer());
    EXPECT_FALSE(dialog->roundsToFiveCents());
    EXPECT_EQ(dialog->changeDrawer(), "cash"); // the first cash option
    EXPECT_EQ(dialog->changeDrawerItems()[0].toMap()["label"].toString(), "Geen wisselgeld");
    EXPECT_TRUE(dialog->showAllowNegative());
    EXPECT_TRUE(dialog->showTerminalSelector());
    // Set while the kind is electronic, then the kind becomes cash. The input built below says
    // false, so a choice made for one kind does not travel along to a kind it does not apply to.
    dialog->setAllowNegative(true);
    dialog->setBehavior(QStringLiteral("cash"));
    EXPECT_FALSE(dialog->opensCashDrawer()); // defaults were taken when the dialog opened
    EXPECT_EQ(dialog->changeDrawerItems()[0].toMap()["label"].toString(), "Eigen ladesaldo (zelf)");
    // A dialog without a name has no input to save: the check borrows a name and gives it back.
    dialog->setName(QStringLiteral("Munten"));
    ASSERT_TRUE(dialog->input());
    EXPECT_FALSE(dialog->input()->allowNegative);
    dialog->setBehavior(QStringLiteral("account"));
    EXPECT_FALSE(dialog->showDrawerFields());
    EXPECT_FALSE(dialog->showChangeDrawer());
    // Account has no drawer fields, yet the label can still be set on the model. The input leaves
    // it out, together with the change drawer that was filled in by default.
    dialog->setDrawerLabel(QStringLiteral("Rekening"));
    ASSERT_TRUE(dialog->input());
    EXPECT_EQ(dialog->input()->drawerLabel, std::nullopt);
    EXPECT_EQ(dialog->input()->changeDrawerPaymentMethodId, std::nullopt);
    dialog->setName(QString());
    QSignalSpy snacks(panel.get(), &OptionsPanelModel::snackShown);
    dialog->submit(); // no name: the dialog stays
    ASSERT_EQ(snacks.size(), 1);
    EXPECT_EQ(snacks[0].at(0).toString(), "Naam is verplicht.");
    EXPECT_NE(panel->dialog(), nullptr);
    // Cancelling closes the dialog and the panel lets go of it, so the local pointer must not be
    // used from here on.
    panel->dialog()->cancel();
    EXPECT_EQ(panel->dialog(), nullptr);

    // A built-in method can be opened for editing, but its kind is fixed.
    panel->openDialog(QStringLiteral("cash"));
    EXPECT_EQ(panel->dialog()->title(), "Betaalwijze bewerken");
    EXPECT_FALSE(panel->dialog()->behaviorEnabled());
    EXPECT_TRUE(panel->dialog()->isBuiltIn());
}

TEST_F(PaymentMethodsTest, CreateEditMoveQuickCheckoutDeactivateAndDelete) {
    auto panel = open<PaymentMethodsPanelModel>();
    EXPECT_EQ(submit(*panel, QString(),
                     [](PaymentMethodDialogModel& d) {
                         d.setName(QStringLiteral("  Cadeaukaart "));
                         d.setIsQuickCheckout(true);
                         d.setProviderOverride(QStringLiteral("manual"));
                     }),
              "Betaalwijze opgeslagen.");
    // The id is made during the save, so the method is looked up by its name. That also proves the
    // trimming: the comparison is with "Cadeaukaart" without spaces. If nothing matches, newId
    // stays empty and the next check stops the test before stored() is dereferenced.
    QString newId;
    for (const PaymentMethodEntry& method : panel->methods())
        if (method.name == "Cadeaukaart")
            newId = method.id;
    ASSERT_TRUE(newId.startsWith("payment-method-")) << newId.toStdString();
    EXPECT_TRUE(stored(newId)->isQuickCheckout);
    // The edit did not touch the change drawer, so this is the dialog's default arriving in the
    // database.
    EXPECT_EQ(stored(newId)->changeDrawerPaymentMethodId, "cash");
    // The terminal choice of the new electronic method is stored for it.
    bool overrideStored = false;
    // With no overrides stored, value_or yields an empty map and the flag stays false. It returns
    // a map of its own, which the loop keeps alive while it runs.
    for (const auto& [id, code] :
         reg->session->settings().pinIntegrationPrefs().paymentMethodProviderOverrides.value_or(
             ProviderOverrideMap{}))
        overrideStored = overrideStored || (id == newId && code == "manual");
    EXPECT_TRUE(overrideStored);

    // Quick checkout moves from the new method to "Pin (handmatig)".
    EXPECT_EQ(submit(*panel, QStringLiteral("card"),
                     [](PaymentMethodDialogModel& d) { d.setIsQuickCheckout(true); }),
              "Betaalwijze opgeslagen.");
    // At most one of these two methods has quick checkout. Giving it to "card" takes it from the
    // new method, whose name has to survive that second change.
    EXPECT_TRUE(stored("card")->isQuickCheckout);
    EXPECT_FALSE(stored(newId)->isQuickCheckout);
    EXPECT_EQ(stored(newId)->name, "Cadeaukaart");

    // Deactivated: still listed, muted, "Nee", no deletion time; and back again.
    EXPECT_EQ(submit(*panel, newId, [](PaymentMethodDialogModel& d) { d.setIsActive(false); }),
              "Betaalwijze opgeslagen.");
    EXPECT_EQ(rowCells(*panel, newId).value(4), "Nee");
    EXPECT_FALSE(stored(newId)->isActive);
    EXPECT_FALSE(stored(newId)->deletedAt);
    EXPECT_EQ(submit(*panel, newId, [](PaymentMethodDialogModel& d) { d.setIsActive(true); }),
              "Betaalwijze opgeslagen.");
    EXPECT_TRUE(stored(newId)->isActive);

    // Deleted after the question; a built-in method has no delete button.
    ASSERT_EQ(panel->deleteButtons().size(), 1);
    EXPECT_EQ(panel->deleteButtons()[0].toMap()["label"].toString(), "Verwijder Cadeaukaart");
    // confirmDelete only raises the question; nothing happens until it is answered. After "no",
    // settle() gives a deletion started by mistake the time to show up in the database.
    panel->confirmDelete(newId);
    EXPECT_EQ(panel->deleteQuestion(), "Weet je zeker dat je \"Cadeaukaart\" wilt verwijderen?");
    panel->answerDelete(false);
    settle();
    EXPECT_FALSE(stored(newId)->deletedAt);
    // Created after the first answer, so a signal counted here belongs to the real deletion.
    QSignalSpy finished(panel.get(), &PaymentMethodsPanelModel::operationFinished);
    panel->confirmDelete(newId);
    panel->answerDelete(true);
    ASSERT_TRUE(reg->waitUntil([&] { return finished.size() > 0; }));
    settle();
    // Deleting sets a time on the record and keeps it in the database, while the panel's list
    // leaves it out.
    EXPECT_TRUE(stored(newId)->deletedAt);
    EXPECT_TRUE(rowCells(*panel, newId).isEmpty());

    // An extra register refuses, and a refused save changes no other method.
    setRole(VenquilDeviceRole::satellite);
    EXPECT_EQ(submit(*panel, QStringLiteral("cash"),
                     [](PaymentMethodDialogModel& d) { d.setIsQuickCheckout(true); }),
              "Exception: Wijzigingen kunnen alleen worden uitgevoerd op de hoofdkassa of in online beheer.");
    // "card" received quick checkout earlier in this test. Had the refused save cleared the flag
    // on other methods before it failed, there would be no quick checkout method left.
    EXPECT_TRUE(stored("card")->isQuickCheckout);
}

} // namespace options_panels_test
