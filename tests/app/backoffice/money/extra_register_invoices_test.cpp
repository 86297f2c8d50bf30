// An extra register's invoices come from its main register: with a real main register on loopback the
// invoice admin service of the extra register lists the main register's invoice (and keeps a copy); with
// the main register gone it shows that copy and says the main register is away. A main register has no
// route and mails only through a portal.

#include "app/network/lan_e2e_fixture.h"
#include "core/domain/money/invoice_entries.h"
#include "core/domain/sales/customer_entry.h"
#include "core/repositories/money/customer_repository.h"
#include "core/repositories/money/invoice_repository.h"
#include "services/backoffice/venquil_invoice_admin_service.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

namespace extra_register_invoices_test {

using namespace venquil;
using namespace venquil::testing;

BackofficeServiceContext contextOf(LanRegister& reg) {
    BackofficeServiceContext context;
    context.tenantId = QStringLiteral("tenant-1");
    context.locationId = QStringLiteral("loc-1");
    context.deviceId = reg.deviceId;
    context.signedInUser = [] {
        BackofficeUser user;
        user.user.userId = QStringLiteral("u-anna");
        user.user.role = VenquilUserRole::manager;
        user.permissions = PermissionSettings::basicCashier();
        user.permissions.canChangeSettings = true;
        return user;
    };
    context.hoofdkassaRoute = reg.notifier().hoofdkassaRoute();
    return context;
}

void seedInvoiceOnMain(LanRegister& main) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    main.db.run([now](AppDatabase& d) {
        CustomerEntry customer;
        customer.id = QStringLiteral("klant-1");
        customer.tenantId = QStringLiteral("tenant-1");
        customer.name = QStringLiteral("Bakkerij Jansen");
        customer.isActive = true;
        customer.version = 1;
        customer.createdAt = customer.updatedAt = now;
        CustomerRepository(d).create(customer);
        InvoiceEntry invoice;
        invoice.id = QStringLiteral("inv-hoofd");
        invoice.tenantId = QStringLiteral("tenant-1");
        invoice.locationId = QStringLiteral("loc-1");
        invoice.customerId = customer.id;
        invoice.invoiceNumber = QStringLiteral("F-2026-0042");
        invoice.invoiceDate = now.addDays(-2);
        invoice.dueDate = now.addDays(12);
        invoice.status = QStringLiteral("issued");
        invoice.subtotalCents = invoice.totalCents = 4250;
        invoice.currencyCode = QStringLiteral("EUR");
        invoice.version = 1;
        invoice.createdAt = invoice.updatedAt = invoice.invoiceDate;
        InvoiceRepository(d).create(invoice);
    });
}

TEST(ExtraRegisterInvoices, TheListComesFromTheMainRegisterAndFallsBackToItsCopy) {
    LanRegister main(QStringLiteral("hub-main"));
    lanE2eStockMainRegister(main);
    seedInvoiceOnMain(main);
    main.startAsHub();
    const quint16 port = lanE2eHubPort(main);
    ASSERT_NE(port, 0);

    // The main register itself has no route: no mail without a portal, the list is its own.
    BackofficeServiceContext mainContext = contextOf(main);
    EXPECT_FALSE(static_cast<bool>(mainContext.hoofdkassaRoute));
    VenquilInvoiceAdminService onMain(main.db.database(), mainContext);
    EXPECT_FALSE(onMain.kanMailen());

    // The route is taken before the register joins: it follows the role it has at each use.
    LanE2eSatellite extra(QStringLiteral("kassa-2"));
    VenquilInvoiceAdminService invoices(extra.reg.db.database(), contextOf(extra.reg));
    EXPECT_FALSE(invoices.kanMailen());
    lanE2ePairAndJoin(extra, main, port);
    ASSERT_TRUE(lanWaitUntil([&] { return extra.status() == NetworkUiStatus::hubConnected; }, 8000));
    EXPECT_TRUE(invoices.kanMailen());

    const TaskOutcome<std::vector<FactuurRegel>> listed = runToEnd(invoices.listFacturen(false));
    ASSERT_TRUE(listed.ok()) << listed.errorMessage().toStdString();
    EXPECT_FALSE(invoices.hoofdkassaWeg());
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().factuur.id, QStringLiteral("inv-hoofd"));
    EXPECT_EQ(listed->front().factuur.invoiceNumber, QStringLiteral("F-2026-0042"));
    EXPECT_EQ(listed->front().factuur.totalCents, 4250);

    // The main register is gone: the copy shows, and the page can say so.
    ASSERT_TRUE(runToEnd(main.notifier().stop()).ok());
    const TaskOutcome<std::vector<FactuurRegel>> offline = runToEnd(invoices.listFacturen(false));
    ASSERT_TRUE(offline.ok()) << offline.errorMessage().toStdString();
    EXPECT_TRUE(invoices.hoofdkassaWeg());
    ASSERT_EQ(offline->size(), 1u);
    EXPECT_EQ(offline->front().factuur.id, QStringLiteral("inv-hoofd"));
}

} // namespace extra_register_invoices_test
