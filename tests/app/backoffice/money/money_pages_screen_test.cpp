// The three money pages inside the real sales page of the example shop (real register database): the
// cash page starts a period and books movements through the price and text dialogs; the invoices page
// filters, opens an invoice and books a payment; the customers page creates, edits and deletes a customer.

#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/app_database.h"
#include "core/database/schema/cash_drawer_tables.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_payment_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace money_pages_screen_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// QML that shows one PosBackofficePage across the whole root item. `thePage` is a required
// property, so loading fails unless open() passes a page state under exactly that name.
const QByteArray kPageOnly = R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})";

// Walks the visual tree depth first and appends each item before its children. It follows
// childItems(), the visual parentage, and not the QObject children. A null item adds nothing, and
// `out` is appended to without being cleared.
void collectItems(QQuickItem* item, QList<QQuickItem*>& out) {
    if (!item)
        return;
    out << item;
    for (QQuickItem* child : item->childItems())
        collectItems(child, out);
}

// Each test gets its own signed-in register and a page state on that register's session. A test
// drives the QML through its own local harness, then compares three places: the screen, the page's
// notice text and the rows in the register database. The harness is a local of the test body, so
// the screen is gone before the page state it shows.
class MoneyPagesScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip returns from SetUp with `reg` and `page` still null. GoogleTest does not run
        // the test body after that, so the helpers may use both pointers without a check.
        if (!QmlScreenHarness::guiAvailable())
            GTEST_SKIP() << "screen tests need a QGuiApplication";
        reg = std::make_unique<SalesRegister>();
        reg->signIn();
        reg->initialize();
        // The permissions are not there as soon as initialize() returns, so this polls for them.
        // The page state is built only afterwards and thus starts with a manager who may change
        // settings.
        ASSERT_TRUE(reg->waitUntil(
            [&] { return reg->session->settings().settings().permissions.canChangeSettings; }));
        page = std::make_unique<PosShellPageState>(*reg->session, false);
    }

    void setCashManagement(bool on) {
        // The patch starts as a copy of the current local settings, so writing it back changes the
        // cash mode and leaves the other fields as they were.
        SystemLocationSettingsPatch patch = reg->session->settings().localSystemSettings();
        patch.kasbeheerModus = on ? VenquilKasbeheerModus::optioneel : VenquilKasbeheerModus::uit;
        reg->session->settings().setLocalSystemSettings(patch);
    }

    // Navigates first and loads the QML second, so the page is built with its target already
    // chosen. A failed ASSERT in a void helper like this one leaves only the helper, which is why
    // the tests wait for an element of the page right after calling it.
    void open(QmlScreenHarness& screen, const char* target) {
        page->_handleDrawerNavigation(QString::fromLatin1(target));
        ASSERT_TRUE(
            screen.loadInline(kPageOnly, {{QStringLiteral("thePage"), QVariant::fromValue(page.get())}}))
            << screen.errors().toStdString();
    }

    // Types an amount in cents on the keypad: "1250" clicks 1, 2, 5 and 0 and stands for € 12,50.
    // The price field or button has to be clicked beforehand, because this helper only waits for
    // the dialog to appear.
    void typePrice(QmlScreenHarness& screen, const QString& digits) {
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("price-input-dialog")); }));
        // The dialog starts from the field's amount.
        if (screen.isShown(QStringLiteral("price-input-clear"))) {
            // Without this the new digits would be added to the amount already in the dialog. With
            // 10001 still there, typing 2500 would not give € 25,00.
            ASSERT_TRUE(screen.click(QStringLiteral("price-input-clear")));
        }
        for (const QChar digit : digits)
            ASSERT_TRUE(screen.click(QStringLiteral("price-input-") + digit));
        ASSERT_TRUE(screen.click(QStringLiteral("price-input-confirm")));
        // Waits until the dialog has left the item tree and is not merely hidden. A later step
        // that opens the same dialog would otherwise find the closing one and click on that.
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("price-input-dialog")) == nullptr; }));
    }

    // Answers an open text dialog; `text` none cancels it.
    void answerText(QmlScreenHarness& screen, const std::optional<QString>& text) {
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("text-input-dialog")); }));
        if (text) {
            // The text is set as a property in one go, with no key events, so spaces at either end
            // reach the page exactly as the test wrote them.
            screen.find(QStringLiteral("text-input-field"))->setProperty("text", *text);
            ASSERT_TRUE(screen.click(QStringLiteral("text-input-confirm")));
        } else {
            ASSERT_TRUE(screen.click(QStringLiteral("text-input-cancel")));
        }
        ASSERT_TRUE(
            screen.waitFor([&] { return screen.find(QStringLiteral("text-input-dialog")) == nullptr; }));
    }

    // For fields that open the text dialog. An amount field such as the credit limit opens the
    // price dialog and needs typePrice() after the click.
    void enterField(QmlScreenHarness& screen, const QString& field, const QString& text) {
        ASSERT_TRUE(screen.click(field));
        answerText(screen, text);
    }

    ::testing::AssertionResult waitNotice(QmlScreenHarness& screen, const QString& text) {
        // Compares the whole notice in the page state, not an item on screen. A notice left by an
        // earlier step with the same text would match at once, so successive steps in a test wait
        // for different texts. On a timeout the result carries the notice that was there instead.
        if (screen.waitFor([&] { return page->noticeText() == text; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "notice: " << page->noticeText().toStdString();
    }

    // Items whose objectName starts with `prefix` and has no further "-" part after the id.
    QStringList itemsWithPrefix(QmlScreenHarness& screen, const QString& prefix) {
        QList<QQuickItem*> items;
        // Starts at the window's content item and not at the loaded root, so items placed in the
        // window beside the root are searched too.
        collectItems(screen.root()->window()->contentItem(), items);
        QStringList names;
        for (QQuickItem* item : items) {
            const QString name = item->objectName();
            // Keeps the row and drops its parts: "cash-mgmt-movement-5" stays,
            // "cash-mgmt-movement-5-title" goes. Only these four endings are known here, so a row
            // that gets a part with another ending would have that part listed as a row. Hidden
            // items are left out.
            if (name.startsWith(prefix) && !name.endsWith(QStringLiteral("-title")) &&
                !name.endsWith(QStringLiteral("-subtitle")) && !name.endsWith(QStringLiteral("-amount")) &&
                !name.endsWith(QStringLiteral("-chip")) && item->isVisible())
                names << name;
        }
        return names;
    }

    // Reads the drawer bookings straight from the database, oldest first, so back() is the latest
    // one whatever the screen shows.
    std::vector<schema::CashDrawerTransaction> drawerRows() {
        return reg->db.run([](AppDatabase& d) {
            return schema::cashDrawerTransactionsTable().select(d.connection(), "ORDER BY \"occurred_at\"");
        });
    }

    // Members are destroyed in reverse order, so the page state goes before the register whose
    // session it refers to. Keep `reg` above `page`.
    std::unique_ptr<SalesRegister> reg;
    std::unique_ptr<PosShellPageState> page;
};

TEST_F(MoneyPagesScreenTest, CashPageIsANoticeWhileTheModuleIsOff) {
    setCashManagement(false);
    QmlScreenHarness screen;
    open(screen, "kasBeheer");
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("cash-mgmt-module-disabled")); }));
    EXPECT_EQ(screen.property(QStringLiteral("cash-mgmt-module-disabled-titel"), "text").toString(),
              QStringLiteral("Kasbeheer is uitgeschakeld voor deze installatie"));
    // The notice takes the place of the page: neither the movement list nor the button that starts
    // a period is there beside it.
    EXPECT_FALSE(screen.isShown(QStringLiteral("cash-mgmt-list")));
    EXPECT_FALSE(screen.isShown(QStringLiteral("cash-mgmt-btn-opening-float")));
    screen.saveScreenshot(QStringLiteral("cash-mgmt-module-off"));
}

// The expected balance runs through the whole test: 100,00 after the float, 100,00 - 12,50 = 87,50
// after the paid-out and 87,50 - 50,00 = 37,50 after the safe drop. A booking added in between
// shifts the later amounts.
TEST_F(MoneyPagesScreenTest, CashPageStartsAPeriodAndBooksMovements) {
    setCashManagement(true);
    QmlScreenHarness screen;
    open(screen, "kasBeheer");
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("cash-mgmt-opening-float-card")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("cash-mgmt-movements-empty")));
    // No money can be taken out before a period has started. The same button is awaited as enabled
    // once the float is booked.
    EXPECT_FALSE(screen.property(QStringLiteral("cash-mgmt-btn-paid-out"), "enabled").toBool());

    // Opening float of € 100,00.
    ASSERT_TRUE(screen.click(QStringLiteral("cash-mgmt-btn-opening-float")));
    typePrice(screen, QStringLiteral("10000"));
    ASSERT_TRUE(waitNotice(screen, QStringLiteral("Kasperiode gestart.")));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("cash-mgmt-expected-balance"), "text",
                                       QStringLiteral("€ 100,00")));
    // A float above zero makes the opening card disappear; the narrow test below starts with zero
    // and keeps it.
    ASSERT_TRUE(
        screen.waitFor([&] { return !screen.isShown(QStringLiteral("cash-mgmt-opening-float-card")); }));

    // A paid-out whose note is cancelled books nothing.
    const std::size_t before = drawerRows().size();
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("cash-mgmt-btn-paid-out"), "enabled", true));
    ASSERT_TRUE(screen.click(QStringLiteral("cash-mgmt-btn-paid-out")));
    typePrice(screen, QStringLiteral("1250"));
    answerText(screen, std::nullopt);
    // The notice marks the end of the refused flow. Counting the rows before it appeared would
    // also pass while a wrong booking was still on its way.
    ASSERT_TRUE(waitNotice(screen, QStringLiteral("Vul in waarvoor het geld bedoeld is.")));
    // `before` was taken after the float was booked, so the check is relative and does not depend
    // on how many rows the start of a period writes.
    EXPECT_EQ(drawerRows().size(), before);

    // With a note it is booked, with the signed-in manager as actor in the audit trail.
    ASSERT_TRUE(screen.click(QStringLiteral("cash-mgmt-btn-paid-out")));
    typePrice(screen, QStringLiteral("1250"));
    answerText(screen, QStringLiteral("  boodschappen "));
    ASSERT_TRUE(waitNotice(screen, QStringLiteral("Kasbeweging opgeslagen.")));
    // 10000 - 1250 = 8750 cents.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("cash-mgmt-expected-balance"), "text",
                                       QStringLiteral("€ 87,50")));
    const std::vector<schema::CashDrawerTransaction> rows = drawerRows();
    // Has to stop the test on failure, since the checks on rows.back() mean nothing when the new
    // row is missing.
    ASSERT_EQ(rows.size(), before + 1);
    // Money leaving the drawer is stored as a negative change, although the amount was typed
    // without a sign.
    EXPECT_EQ(rows.back().deltaCents, -1250);
    // The note was typed with two spaces in front and one behind; it is stored trimmed.
    EXPECT_EQ(rows.back().note, std::optional<QString>(QStringLiteral("boodschappen")));
    const QString actor = reg->session->settings().userContext().userId.value_or(QString());
    // With an empty id the count below would look for events of nobody, so the test stops here and
    // says so.
    ASSERT_FALSE(actor.isEmpty());
    const qint64 audited = reg->db.run([actor](AppDatabase& d) {
        return d.connection()
            .queryScalar<qint64>(
                "SELECT COUNT(*) FROM audit_events WHERE actor_id = ? AND type LIKE 'cash_drawer.%'", actor)
            .value_or(0);
    });
    // The float and the paid-out are the two bookings made so far. The bound is a minimum, because
    // one booking may write more than one event of this kind.
    EXPECT_GE(audited, 2);

    // The movement row shows its label, time with note and signed amount.
    bool shown = false;
    // The row's id is generated, so the row is searched by prefix. Title, amount and subtitle have
    // to match within the same row. The subtitle starts with a time that differs per run, hence
    // only its end is compared. The outcome is kept in `shown` and checked after the wait.
    screen.waitFor([&] {
        for (const QString& name : itemsWithPrefix(screen, QStringLiteral("cash-mgmt-movement-")))
            if (screen.property(name + QStringLiteral("-title"), "text").toString() ==
                    QStringLiteral("Uitname kas") &&
                screen.property(name + QStringLiteral("-amount"), "text").toString() ==
                    QStringLiteral("€ -12,50") &&
                screen.property(name + QStringLiteral("-subtitle"), "text")
                    .toString()
                    .endsWith(QStringLiteral(" - boodschappen")))
                shown = true;
        return shown;
    });
    EXPECT_TRUE(shown);

    // A safe drop asks no note.
    ASSERT_TRUE(screen.click(QStringLiteral("cash-mgmt-btn-safe-drop")));
    typePrice(screen, QStringLiteral("5000"));
    ASSERT_TRUE(waitNotice(screen, QStringLiteral("Afroom naar kluis vastgelegd.")));
    // 8750 - 5000 = 3750 cents. No text dialog is answered in between, so a safe drop that did ask
    // for a note would leave this wait without its notice and balance.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("cash-mgmt-expected-balance"), "text",
                                       QStringLiteral("€ 37,50")));
    screen.saveScreenshot(QStringLiteral("cash-mgmt-wide"));
}

TEST_F(MoneyPagesScreenTest, CashPageNarrow) {
    setCashManagement(true);
    QmlScreenHarness screen(QSize(420, 860));
    open(screen, "kasBeheer");
    ASSERT_TRUE(
        screen.waitFor([&] { return screen.isShown(QStringLiteral("cash-mgmt-opening-float-card")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("cash-mgmt-btn-opening-float")));
    // Zero is accepted as an opening float and does start the period.
    typePrice(screen, QStringLiteral("0"));
    ASSERT_TRUE(waitNotice(screen, QStringLiteral("Kasperiode gestart.")));
    // An open period without movements: the opening card stays beside enabled movement buttons.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("cash-mgmt-btn-paid-in"), "enabled", true));
    screen.saveScreenshot(QStringLiteral("cash-mgmt-narrow"));
}

// Adds invoices and their customer to the register of the base fixture, whose SetUp and dialog
// helpers it inherits. Both tests call seed() before open(), so the page finds the rows when it is
// built.
class MoneyInvoicesScreenTest : public MoneyPagesScreenTest {
protected:
    // Builds an invoice without tax, so subtotal and total are equal. What is still due is total
    // minus paid: 5000 and 2000 leave € 30,00. `status` is stored as given and not derived from
    // the amounts, so the caller has to keep the two in step.
    InvoiceEntry invoice(const char* id, const char* customerId, qint64 total, qint64 paid,
                         const char* status, qint64 dueInDays) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        InvoiceEntry e;
        e.id = QString::fromUtf8(id);
        e.tenantId = venquil::testing::kSalesTenant;
        e.locationId = venquil::testing::kSalesLocation;
        e.customerId = QString::fromUtf8(customerId);
        // The number follows from the id: "inv-open" becomes "F-inv-open", the text the detail
        // heading is compared with.
        e.invoiceNumber = QStringLiteral("F-") + e.id;
        e.invoiceDate = now.addDays(-20);
        // A negative `dueInDays` gives an overdue invoice. With -3 the due date still lies 17 days
        // after the invoice date, which is 20 days back.
        e.dueDate = now.addDays(dueInDays);
        e.status = QString::fromUtf8(status);
        e.subtotalCents = total;
        e.totalCents = total;
        e.paidCents = paid;
        e.currencyCode = QStringLiteral("EUR");
        e.version = 1;
        e.createdAt = e.invoiceDate;
        e.updatedAt = e.invoiceDate;
        return e;
    }

    // One customer with three invoices, one for each case the list tells apart: nothing paid and
    // due in 10 days, partly paid and 3 days overdue, and fully paid.
    void seed() {
        CustomerEntry customer;
        customer.id = QStringLiteral("klant-1");
        customer.tenantId = venquil::testing::kSalesTenant;
        customer.name = QStringLiteral("Bakkerij Jansen");
        customer.companyName = customer.name;
        customer.isActive = true;
        customer.version = 1;
        customer.createdAt = QDateTime::currentDateTimeUtc();
        customer.updatedAt = customer.createdAt;
        const std::vector<InvoiceEntry> invoices{
            invoice("inv-open", "klant-1", 10000, 0, "issued", 10),
            invoice("inv-deels", "klant-1", 5000, 2000, "partially_paid", -3),
            invoice("inv-paid", "klant-1", 3000, 3000, "paid", 5)};
        reg->db.run([customer, invoices](AppDatabase& d) {
            // The customer goes in first, so each invoice points at a customer that exists.
            CustomerRepository(d).create(customer);
            for (const InvoiceEntry& entry : invoices)
                InvoiceRepository(d).create(entry);
        });
    }
};

TEST_F(MoneyInvoicesScreenTest, FiltersOpensAndBooksAPartialPayment) {
    seed();
    QmlScreenHarness screen;
    open(screen, "facturen");
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("factuur-inv-open")); }));
    EXPECT_TRUE(screen.isShown(QStringLiteral("factuur-inv-deels")));
    // The page opens on the filter for open invoices. Since the open one is already listed at this
    // point, the paid one is filtered out and not just late.
    EXPECT_FALSE(screen.isShown(QStringLiteral("factuur-inv-paid")));
    // Both facts show in one chip: partly paid by its status, expired by its due date of three
    // days ago.
    EXPECT_EQ(screen.property(QStringLiteral("factuur-inv-deels-chip"), "text").toString(),
              QStringLiteral("Deels · vervallen"));
    // The invoice row holds only the customer's id, so the name in the title comes from the
    // customer record.
    EXPECT_EQ(screen.property(QStringLiteral("factuur-inv-open-title"), "text").toString(),
              QStringLiteral("Bakkerij Jansen"));

    // "Alle" shows the paid one too.
    ASSERT_TRUE(screen.click(QStringLiteral("facturen-filter-alle")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("factuur-inv-paid")); }));
    EXPECT_EQ(screen.property(QStringLiteral("factuur-inv-paid-chip"), "text").toString(),
              QStringLiteral("Betaald"));
    ASSERT_TRUE(screen.click(QStringLiteral("facturen-filter-open")));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("factuur-inv-paid")); }));

    // The detail and the payment dialog: 1 cent too much is refused, a partial payment is booked.
    ASSERT_TRUE(screen.click(QStringLiteral("factuur-inv-open")));
    ASSERT_TRUE(
        screen.waitForProperty(QStringLiteral("factuur-detail-kop"), "text", QStringLiteral("F-inv-open")));
    ASSERT_TRUE(screen.click(QStringLiteral("factuur-betalen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("factuur-betaal-bevestig")); }));
    // The button can be used before an amount is typed, so the dialog opens with an amount it
    // accepts.
    EXPECT_TRUE(screen.property(QStringLiteral("factuur-betaal-bevestig"), "enabled").toBool());
    ASSERT_TRUE(screen.click(QStringLiteral("factuur-betaal-bedrag")));
    // The invoice is open for 10000 cents, so 10001 is the smallest amount that has to be refused.
    typePrice(screen, QStringLiteral("10001"));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("factuur-betaal-weigering"), "text",
                                       QStringLiteral("Bedrag is hoger dan wat er nog openstaat.")));
    EXPECT_FALSE(screen.property(QStringLiteral("factuur-betaal-bevestig"), "enabled").toBool());
    ASSERT_TRUE(screen.click(QStringLiteral("factuur-betaal-bedrag")));
    typePrice(screen, QStringLiteral("2500"));
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("factuur-betaal-bevestig"), "enabled", true));
    ASSERT_TRUE(screen.click(QStringLiteral("factuur-betaalwijze-bank")));
    screen.saveScreenshot(QStringLiteral("facturen-betaal-dialoog"));
    ASSERT_TRUE(screen.click(QStringLiteral("factuur-betaal-bevestig")));
    ASSERT_TRUE(waitNotice(screen, QStringLiteral("Betaling van € 25,00 geboekt.")));
    // 10000 - 2500 = 7500 cents remain.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("factuur-openstaand-amount"), "text",
                                       QStringLiteral("€ 75,00")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("factuur-ontvangst-0")); }));
    // The stored payment is read as well, because the screen does not show by itself that exactly
    // one row was written with the chosen way of paying.
    const std::vector<InvoicePaymentEntry> payments = reg->db.run(
        [](AppDatabase& d) { return InvoicePaymentRepository(d).listByInvoice(QStringLiteral("inv-open")); });
    ASSERT_EQ(payments.size(), 1u);
    EXPECT_EQ(payments[0].amountCents, 2500);
    EXPECT_EQ(payments[0].paidVia, QStringLiteral("bank"));
    screen.saveScreenshot(QStringLiteral("facturen-wide"));
}

TEST_F(MoneyInvoicesScreenTest, NarrowShowsListThenDetail) {
    seed();
    QmlScreenHarness screen(QSize(420, 860));
    open(screen, "facturen");
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("factuur-inv-deels")); }));
    screen.saveScreenshot(QStringLiteral("facturen-narrow-list"));
    ASSERT_TRUE(screen.click(QStringLiteral("factuur-inv-deels")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("facturen-detail-terug")); }));
    // 5000 - 2000 = 3000 cents, from the seeded amounts alone; no payment is booked in this test.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("factuur-openstaand-amount"), "text",
                                       QStringLiteral("€ 30,00")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("factuur-herinnering")));
    EXPECT_TRUE(screen.isShown(QStringLiteral("factuur-geen-portal")));
    screen.saveScreenshot(QStringLiteral("facturen-narrow-detail"));
    // In the narrow layout the list and the detail take turns, so the way back to the other
    // invoices is this button.
    ASSERT_TRUE(screen.click(QStringLiteral("facturen-detail-terug")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("factuur-inv-open")); }));
}

TEST_F(MoneyPagesScreenTest, CustomersPageCreatesEditsAndDeletes) {
    // Tall enough that the editor's buttons are on screen without scrolling.
    QmlScreenHarness screen(QSize(1280, 1400));
    open(screen, "klanten");
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klanten-nieuw")); }));

    // Without a name the save is refused with the command's text.
    ASSERT_TRUE(screen.click(QStringLiteral("klanten-nieuw")));
    ASSERT_TRUE(
        screen.waitForProperty(QStringLiteral("klant-editor-kop"), "text", QStringLiteral("Nieuwe klant")));
    ASSERT_TRUE(screen.click(QStringLiteral("klant-opslaan")));
    ASSERT_TRUE(waitNotice(screen, QStringLiteral("Opslaan mislukt: Customer name is required.")));

    // The refused save left the editor open, so the fields are filled in without starting a new
    // customer again.
    enterField(screen, QStringLiteral("klant-veld-company"), QStringLiteral("Café De Hoek"));
    enterField(screen, QStringLiteral("klant-veld-phone"), QStringLiteral("0201234567"));
    ASSERT_TRUE(screen.click(QStringLiteral("klant-opslaan")));
    ASSERT_TRUE(waitNotice(screen, QStringLiteral("Klant aangemaakt.")));
    // After a successful create the editor closes and the detail side returns to its empty state.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klanten-detail-leeg")); }));

    // Looks the customer up by company name among all of the tenant's rows. It gives nothing when
    // there is no match and the last one when there are several. The checks after the delete need
    // it to return a deleted customer too.
    const auto stored = [this]() {
        return reg->db.run([](AppDatabase& d) {
            std::optional<CustomerEntry> found;
            for (const CustomerEntry& c :
                 CustomerRepository(d).listAllOfTenant(venquil::testing::kSalesTenant))
                if (c.companyName == QStringLiteral("Café De Hoek"))
                    found = c;
            return found;
        });
    };
    std::optional<CustomerEntry> created = stored();
    ASSERT_TRUE(created.has_value());
    // Only the company and the phone were filled in, so the name was taken over from the company.
    EXPECT_EQ(created->name, QStringLiteral("Café De Hoek"));
    // The id is generated on saving, so the tile's name can only be built after reading the stored
    // row.
    const QString tile = QStringLiteral("klant-") + created->id;
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(tile); }));
    EXPECT_TRUE(screen.property(tile + QStringLiteral("-subtitle"), "text")
                    .toString()
                    .endsWith(QStringLiteral(" · 0201234567")));

    // Edit: account sales with a credit limit and an allergen.
    ASSERT_TRUE(screen.click(tile));
    // The delete button shows that the editor now holds an existing customer.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klant-verwijderen")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("klant-op-rekening")));
    // The credit limit field appears once selling on account is switched on, so the order of these
    // two steps matters.
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klant-veld-creditLimit")); }));
    ASSERT_TRUE(screen.click(QStringLiteral("klant-veld-creditLimit")));
    // 50000 cents, a limit of € 500,00.
    typePrice(screen, QStringLiteral("50000"));
    screen.saveScreenshot(QStringLiteral("klanten-editor-wide"));
    ASSERT_TRUE(screen.click(QStringLiteral("klant-opslaan")));
    ASSERT_TRUE(waitNotice(screen, QStringLiteral("Klant opgeslagen.")));
    // Polls the database and not the screen until both the switch and the limit have been stored.
    ASSERT_TRUE(reg->waitUntil([&] {
        const std::optional<CustomerEntry> now = stored();
        return now && now->allowAccountSales && now->creditLimitCents == std::optional<qint64>(50000);
    }));

    // Delete after the confirmation.
    ASSERT_TRUE(screen.waitForProperty(QStringLiteral("klant-verwijderen"), "enabled", true));
    ASSERT_TRUE(screen.click(QStringLiteral("klant-verwijderen")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klant-verwijder-bevestig")); }));
    EXPECT_EQ(screen.property(QStringLiteral("klant-verwijder-tekst"), "text").toString(),
              QStringLiteral("Weet je zeker dat je Café De Hoek verwijdert?"));
    ASSERT_TRUE(screen.click(QStringLiteral("klant-verwijder-bevestig")));
    ASSERT_TRUE(screen.waitFor([&] { return !screen.isShown(tile); }));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klanten-detail-leeg")); }));
    const std::optional<CustomerEntry> deleted = stored();
    // The row outlives the delete: it stays in the table with a deletion time and is no longer
    // active, while its tile has left the list.
    ASSERT_TRUE(deleted.has_value());
    EXPECT_TRUE(deleted->deletedAt.has_value());
    EXPECT_FALSE(deleted->isActive);
}

TEST_F(MoneyPagesScreenTest, CustomersPageNarrow) {
    QmlScreenHarness screen(QSize(420, 860));
    open(screen, "klanten");
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klanten-nieuw")); }));
    screen.saveScreenshot(QStringLiteral("klanten-narrow-list"));
    ASSERT_TRUE(screen.click(QStringLiteral("klanten-nieuw")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klanten-detail-terug")); }));
    screen.saveScreenshot(QStringLiteral("klanten-narrow-editor"));
    // Leaves the new customer's editor with nothing typed and nothing saved, and the list comes
    // back.
    ASSERT_TRUE(screen.click(QStringLiteral("klanten-detail-terug")));
    ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("klanten-nieuw")); }));
}

} // namespace money_pages_screen_test
