// The customer picker and editor on the screen, over the real page, controller and customer file of the
// example shop: customers made through the customer service are found with the search field, one is linked
// to the sale, another is edited with one field emptied, and a refused save shows its Dutch text.

#include "app/sales/sales_page_fixture.h"

#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/dialogs/customers/pos_customer_editor_model.h"
#include "app/sales/dialogs/customers/pos_customer_picker_model.h"
#include "core/repositories/money/customer_repository.h"
#include "services/backoffice/venquil_customer_admin_service.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>

namespace pos_customer_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// The name "thePage" must match the key passed to loadInline: QML refuses to create an object
// whose required property gets no value. The layer fills its parent, so it takes its size from the
// root item.
const QByteArray kCustomerLayer = "import QtQuick\nimport Venquil.Sales\nItem {\n"
                                  "    required property PosShellPageState thePage\n"
                                  "    PosRetourCustomerLayer { page: thePage; anchors.fill: parent }\n}\n";

class CustomerScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a GUI, GTEST_SKIP returns from SetUp before page and screen exist. The test
        // bodies are then not run, so they may use both pointers without a null check.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "no GUI application";
        reg.signIn();
        reg.initialize();
        page = std::make_unique<PosShellPageState>(*reg.session, false);
        screen = std::make_unique<QmlScreenHarness>(QSize(1280, 800));
        // A fatal failure in SetUp also keeps the test body from running, so a layer that does not
        // load is reported once, with the QML errors, and not as a row of failed clicks.
        ASSERT_TRUE(screen->loadInline(kCustomerLayer,
                                       {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen->errors().toStdString();
    }

    // Asked for again on every call, so a lambda that is polled in a wait sees the state of that
    // moment.
    const PosShellState& state() { return reg.controller().state(); }

    // A new customer through the customer service, as the signed-in manager.
    QString create(CustomerCreateFields fields) {
        // Tenant, location and device are taken from the register itself, so the customers made
        // here belong to the same shop as the page that has to list them.
        PosShellDependencies& deps = *reg.deps;
        BackofficeServiceContext context;
        context.tenantId = deps.tenantId;
        context.locationId = deps.locationId;
        context.deviceId = deps.deviceId;
        VenquilSettingsProviders* settings = &reg.session->settings();
        // The user and the permissions are read when the service asks for them, not when the
        // context is built. The lambda captures a pointer to the session's settings, and the
        // session outlives the service.
        context.signedInUser = [settings] {
            return BackofficeUser{settings->userContext(), settings->settings().permissions};
        };
        VenquilCustomerAdminService service(deps.database, context);
        // waitFor returns when the coroutine has ended. That matters because createdId holds the
        // service by reference, and the service is a local of this method.
        const QString outcome = QCoro::waitFor(createdId(service, std::move(fields)));
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value. After a
        // refusal the caller gets an empty id and has to stop on that itself.
        EXPECT_FALSE(outcome.startsWith(QLatin1Char('!'))) << outcome.toStdString();
        return outcome.startsWith(QLatin1Char('!')) ? QString() : outcome;
    }
    // The new id, or "!" and the refusal.
    static QCoro::Task<QString> createdId(VenquilCustomerAdminService& service, CustomerCreateFields fields) {
        // The coroutine takes the fields by value, so its frame owns them across the suspension.
        // Only this local copy is moved from.
        CustomerCreateFields given = fields;
        auto creating = service.createCustomer(std::move(given));
        const CommandResult<QString> result = co_await creating;
        // One string carries both outcomes: a plain id means success, a leading "!" means a
        // refusal followed by its message. create() tells them apart by that first character.
        co_return result.isSuccess() ? result.value() : QStringLiteral("!") + result.error().message;
    }
    // Reads the customer through the repository and not through the page, so a check on it shows
    // what was really saved, whatever the editor displays.
    std::optional<CustomerEntry> stored(const QString& id) {
        return reg.db.run([id](AppDatabase& d) { return CustomerRepository(d).findById(id); });
    }
    QString text(const QString& name) { return screen->property(name, "text").toString(); }
    // A field's text dialog, filled in and confirmed.
    bool enter(const QString& field, const QString& value) {
        // Each step that fails returns false, which lets the ASSERT_TRUE around the call stop the
        // test at the line that asked for the input.
        if (!screen->click(field))
            return false;
        // The field must be there before it is looked up below, because the result of find() is
        // used without a null check.
        if (!screen->waitFor([&] { return screen->isShown(QStringLiteral("text-input-field")); }))
            return false;
        // Sets the whole text at once, so a value from an earlier entry is replaced and not added
        // to.
        screen->find(QStringLiteral("text-input-field"))->setProperty("text", value);
        if (!screen->click(QStringLiteral("text-input-confirm")))
            return false;
        // Waits until the dialog object is gone, not merely hidden. Otherwise a next enter() could
        // find the old text field and fill that one in.
        return screen->waitFor(
            [&] { return screen->findObject(QStringLiteral("text-input-dialog")) == nullptr; });
    }

    // Members are destroyed in reverse order: the screen first, then the page its QML refers to,
    // then the register whose session the page was built on. Keep this order.
    SalesRegister reg;
    std::unique_ptr<PosShellPageState> page;
    std::unique_ptr<QmlScreenHarness> screen;
};

// One long path in which each part uses what the part before it left behind: Bakker stays linked
// while Anna is edited, and that link is what the last step removes.
TEST_F(CustomerScreen, ACustomerIsFoundLinkedAndEditedWithOneFieldCleared) {
    CustomerCreateFields anna;
    anna.firstName = QStringLiteral("Anna");
    anna.lastName = QStringLiteral("de Vries");
    anna.phone = QStringLiteral("0612345678");
    anna.city = QStringLiteral("Utrecht");
    anna.allowAccountSales = true;
    const QString annaId = create(anna);
    CustomerCreateFields bakker;
    bakker.companyName = QStringLiteral("Bakkerij Brood");
    bakker.city = QStringLiteral("Zeist");
    const QString bakkerId = create(bakker);
    // Checked before the row names are built, since an empty id would leave just "klant-" and
    // every later lookup would fail for an unclear reason.
    ASSERT_FALSE(annaId.isEmpty());
    ASSERT_FALSE(bakkerId.isEmpty());
    // A row is named "klant-" plus the customer's id. Its parts add a suffix to that, such as
    // "-op-rekening", "-gekoppeld", "-onderregel" or "-wijzigen".
    const QString annaRow = QStringLiteral("klant-") + annaId;
    const QString bakkerRow = QStringLiteral("klant-") + bakkerId;

    page->_openCustomerPicker();
    // Both rows are awaited first, because the checks that something is not shown would also pass
    // on a list that has not been filled yet.
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(annaRow) && screen->isShown(bakkerRow); }));
    EXPECT_EQ(text(QStringLiteral("klant-koppelen-titel")), "Klant koppelen");
    EXPECT_FALSE(screen->isShown(QStringLiteral("klant-ontkoppelen")));
    EXPECT_TRUE(screen->isShown(annaRow + QStringLiteral("-op-rekening")));
    EXPECT_FALSE(screen->isShown(bakkerRow + QStringLiteral("-op-rekening")));
    screen->settle();
    screen->saveScreenshot(QStringLiteral("klant_1_picker"));

    // The search field filters by place.
    ASSERT_TRUE(enter(QStringLiteral("klant-zoeken"), QStringLiteral("zeist")));
    // "zeist" matches the city "Zeist" without regard to case. Anna lives in Utrecht, so the
    // disappearance of her row is the sign that the filter has worked.
    ASSERT_TRUE(screen->waitFor([&] { return !screen->isShown(annaRow); }));
    EXPECT_TRUE(screen->isShown(bakkerRow));
    // Just the end of the line is compared; what stands before the first separator is left open
    // here.
    EXPECT_TRUE(text(bakkerRow + QStringLiteral("-onderregel"))
                    .endsWith(QStringLiteral(" · Bakkerij Brood · Zeist")));
    screen->settle();
    screen->saveScreenshot(QStringLiteral("klant_2_picker_filtered"));
    ASSERT_TRUE(enter(QStringLiteral("klant-zoeken"), QStringLiteral("onbekend")));
    EXPECT_EQ(text(QStringLiteral("klant-leeg")), "Geen klant gevonden voor deze zoekterm.");
    ASSERT_TRUE(screen->click(QStringLiteral("klant-zoeken-clear")));
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(annaRow); }));

    // A tap links the customer to the sale and closes the picker.
    ASSERT_TRUE(screen->click(bakkerRow));
    // Two things are awaited: the picker being gone and the controller being idle. With the first
    // alone, the order could be read while the command is still running.
    ASSERT_TRUE(reg.waitUntil([&] { return page->customerPicker() == nullptr && !state().isBusy(); }));
    EXPECT_EQ(state().activeOrderCustomerId(), std::optional<QString>(bakkerId));
    EXPECT_EQ(state().feedbackMessage(), std::optional<QString>("Klant gekoppeld: Bakkerij Brood"));
    EXPECT_TRUE(reg.waitUntil([&] { return page->modalDepth() == 0; })) << page->modalDepth();

    // Again: the linked customer carries the check mark; the other is edited.
    page->_openCustomerPicker();
    // The check mark on Bakker's row also proves that the list is up, which gives meaning to the
    // missing mark on Anna's row.
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(bakkerRow + QStringLiteral("-gekoppeld")); }));
    EXPECT_FALSE(screen->isShown(annaRow + QStringLiteral("-gekoppeld")));
    EXPECT_TRUE(screen->isShown(QStringLiteral("klant-ontkoppelen")));
    ASSERT_TRUE(screen->click(annaRow + QStringLiteral("-wijzigen")));
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("klant-wijzigen-opslaan")); }));
    EXPECT_EQ(text(QStringLiteral("klant-wijzigen-titel")), "Klant wijzigen — Anna de Vries");
    EXPECT_EQ(text(QStringLiteral("klant-telefoon-value")), "0612345678");
    EXPECT_EQ(text(QStringLiteral("klant-plaats-value")), "Utrecht");
    screen->settle();
    screen->saveScreenshot(QStringLiteral("klant_3_editor"));

    // The phone number is emptied and the e-mail address is wrong: refused, with its Dutch text.
    ASSERT_TRUE(screen->click(QStringLiteral("klant-telefoon-clear")));
    ASSERT_TRUE(enter(QStringLiteral("klant-email"), QStringLiteral("anna@")));
    ASSERT_TRUE(screen->click(QStringLiteral("klant-wijzigen-opslaan")));
    // The refusal arrives some time after the click, so the error text is polled until it is no
    // longer empty.
    ASSERT_TRUE(screen->waitFor([&] { return text(QStringLiteral("klant-wijzigen-fout")) != ""; }));
    EXPECT_EQ(text(QStringLiteral("klant-wijzigen-fout")),
              "Ongeldig e-mailadres. Vul één e-mailadres in, bijv. naam@voorbeeld.nl.");
    EXPECT_EQ(text(QStringLiteral("klant-email-value")), "anna@");
    // The editor's phone field is already empty, yet the stored number is still there: a refused
    // save writes none of the changes, not even the valid ones.
    EXPECT_EQ(stored(annaId)->phone, std::optional<QString>("0612345678"));
    screen->settle();
    screen->saveScreenshot(QStringLiteral("klant_4_editor_refused"));

    // The address corrected: saved, the phone number cleared and the rest kept; the picker shows it.
    ASSERT_TRUE(enter(QStringLiteral("klant-email"), QStringLiteral("anna@voorbeeld.nl")));
    // The phone field is not touched again. That it ends up cleared shows that the editor kept the
    // first change through the refusal.
    ASSERT_TRUE(screen->click(QStringLiteral("klant-wijzigen-opslaan")));
    ASSERT_TRUE(reg.waitUntil([&] { return page->customerEditor() == nullptr; }));
    const std::optional<CustomerEntry> saved = stored(annaId);
    ASSERT_TRUE(saved);
    // A cleared field is stored as no value at all, not as an empty string. The same holds below
    // for the company name, which was never given.
    EXPECT_EQ(saved->phone, std::nullopt);
    EXPECT_EQ(saved->email, std::optional<QString>("anna@voorbeeld.nl"));
    EXPECT_EQ(saved->firstName, std::optional<QString>("Anna"));
    EXPECT_EQ(saved->lastName, std::optional<QString>("de Vries"));
    EXPECT_EQ(saved->city, std::optional<QString>("Utrecht"));
    EXPECT_EQ(saved->companyName, std::nullopt);
    // Saving closes the editor alone; the picker it was opened from is still there and can be used
    // for the next step.
    EXPECT_NE(page->customerPicker(), nullptr);
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(annaRow); }));

    // "Ontkoppelen" takes the customer off the sale.
    ASSERT_TRUE(screen->click(QStringLiteral("klant-ontkoppelen")));
    ASSERT_TRUE(reg.waitUntil([&] { return page->customerPicker() == nullptr && !state().isBusy(); }));
    EXPECT_EQ(state().activeOrderCustomerId(), std::nullopt);
    EXPECT_EQ(state().feedbackMessage(), std::optional<QString>("Klant ontkoppeld."));
    // QML errors do not fail a test by themselves, so they are checked once at the end of the
    // whole path.
    EXPECT_TRUE(screen->errors().isEmpty()) << screen->errors().toStdString();
}

// No customer is made before the first opening, so the list is empty without a search term. That
// message differs from the one for a search without a match.
TEST_F(CustomerScreen, AnEmptyCustomerFilePointsToTheBackOfficeAndCancelKeepsTheCustomer) {
    page->_openCustomerPicker();
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("klant-leeg")); }));
    EXPECT_EQ(text(QStringLiteral("klant-leeg")), "Nog geen klanten. Maak ze aan onder Beheer → Klanten.");
    ASSERT_TRUE(screen->click(QStringLiteral("klant-sluiten")));
    ASSERT_TRUE(reg.waitUntil([&] { return page->customerPicker() == nullptr; }));
    EXPECT_TRUE(reg.waitUntil([&] { return page->modalDepth() == 0; })) << page->modalDepth();
    EXPECT_EQ(state().activeOrderCustomerId(), std::nullopt);

    // The editor's cancel saves nothing.
    CustomerCreateFields piet;
    piet.firstName = QStringLiteral("Piet");
    const QString pietId = create(piet);
    page->_openCustomerPicker();
    // Piet was added after the picker had been closed, so his row shows that opening it again
    // brings in customers made since.
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("klant-") + pietId); }));
    ASSERT_TRUE(screen->click(QStringLiteral("klant-") + pietId + QStringLiteral("-wijzigen")));
    ASSERT_TRUE(screen->waitFor([&] { return screen->isShown(QStringLiteral("klant-wijzigen-annuleren")); }));
    ASSERT_TRUE(screen->click(QStringLiteral("klant-voornaam-clear")));
    // The first name was emptied just before. Without a pending change, the stored name would
    // prove nothing about cancelling.
    ASSERT_TRUE(screen->click(QStringLiteral("klant-wijzigen-annuleren")));
    ASSERT_TRUE(reg.waitUntil([&] { return page->customerEditor() == nullptr; }));
    EXPECT_EQ(stored(pietId)->firstName, std::optional<QString>("Piet"));
    // Cancelling the editor leaves the picker open, so it needs its own close.
    ASSERT_TRUE(screen->click(QStringLiteral("klant-sluiten")));
    ASSERT_TRUE(reg.waitUntil([&] { return page->customerPicker() == nullptr; }));
    EXPECT_TRUE(screen->errors().isEmpty()) << screen->errors().toStdString();
}

} // namespace pos_customer_screen_test
