// A register database that another connection holds (a second program, a copy tool) refuses writes with
// SQLITE_BUSY. Through the real paths of the sales session and the back office the operator reads the
// Dutch sentence that says what to do, and once the other connection lets go the same work succeeds.

#include "app/backoffice/products/article_management_controller.h"
#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/sql/connection.h"
#include "core/database/sql/sql_error.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QCoroTask>

#include <gtest/gtest.h>

namespace database_busy_text_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

TEST(DatabaseBusyTextTest, ALockedRegisterDatabaseSaysInDutchWhatToDo) {
    const QString busy = QString::fromUtf8(sql::kDatabaseBusyText);
    SalesRegister reg;
    reg.signIn();
    reg.initialize();
    // The master-data authority, so the back office's own saves are taken.
    VenquilNetworkSettings settings;
    settings.deviceId = QStringLiteral("device-1");
    settings.role = VenquilDeviceRole::hub;
    reg.deps->networkProviders->setSettings(settings);
    ASSERT_TRUE(reg.waitUntil([&] { return reg.deps->masterdataGuard->canWrite(); }));
    PosShellController& sales = reg.controller();
    ASSERT_FALSE(sales.state().products().empty());
    ArticleManagementController& articles = reg.session->articleManagementController();
    ASSERT_TRUE(venquil::testing::runToEnd(articles.load(false)));

    // A second connection to the same file takes the write lock and keeps it.
    auto other = std::make_unique<sql::Connection>(reg.db.filePath());
    other->exec("BEGIN IMMEDIATE");

    QCoro::waitFor(sales.addProduct(sales.state().products().front()));
    EXPECT_EQ(sales.state().errorMessage(), std::optional<QString>(busy));
    EXPECT_TRUE(sales.state().receiptLines().isEmpty());

    ASSERT_TRUE(venquil::testing::runToEnd(
        articles.saveTax(TaxEditInput{std::nullopt, QStringLiteral("Laag"), 900})));
    EXPECT_EQ(articles.state().errorMessage, std::optional<QString>(busy));

    // Let go: the same work goes through.
    other->exec("ROLLBACK");
    other.reset();
    QCoro::waitFor(sales.addProduct(sales.state().products().front()));
    EXPECT_FALSE(sales.state().errorMessage().has_value());
    EXPECT_FALSE(sales.state().receiptLines().isEmpty());
    ASSERT_TRUE(venquil::testing::runToEnd(
        articles.saveTax(TaxEditInput{std::nullopt, QStringLiteral("Laag"), 900})));
    EXPECT_FALSE(articles.state().errorMessage.has_value());
}

} // namespace database_busy_text_test
