// A register database that another connection holds (a second program, a copy tool) refuses writes with
// SQLITE_BUSY. Through the real paths of the sales session and the back office the operator reads the
// Dutch sentence that says what to do, and once the other connection lets go the same work succeeds.

#include "app/backoffice/products/article_management_controller.h"
#include "app/network/venquil_network_providers.h"
#include "app/sales/page/pos_shell_page_state.h"
#include "app/sales/sales_page_fixture.h"
#include "core/database/sql/connection.h"
#include "core/database/sql/sql_error.h"
#include "services/masterdata/runtime_masterdata_authority_guard.h"
#include "support/qml_screen_harness.h"
#include "support/qstring_print.h"
#include "support/task_run.h"

#include <QCoroTask>
#include <QSize>

#include <gtest/gtest.h>

namespace database_busy_text_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;
using venquil::testing::QmlScreenHarness;

// Another connection to the same file that takes the write lock and keeps it until it goes.
class WriteLockHolder {
public:
    // Waits for a write of the register's own that is under way, then holds the lock.
    explicit WriteLockHolder(const QString& path) : _connection(path) {
        _connection.exec("PRAGMA busy_timeout=20000");
        _connection.exec("BEGIN IMMEDIATE");
    }
    ~WriteLockHolder() { _connection.exec("ROLLBACK"); }

private:
    sql::Connection _connection;
};

TEST(DatabaseBusyTextTest, ALockedRegisterDatabaseSaysInDutchWhatToDo) {
    if (!QmlScreenHarness::guiAvailable())
        GTEST_SKIP() << "screen tests need a QGuiApplication";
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

    // The sales session: a product on the bill is a command through the bus. The sales page tells the busy
    // database in its notice, which goes as soon as the next product goes on the bill.
    PosShellController& sales = reg.controller();
    ASSERT_FALSE(sales.state().products().empty());
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        PosShellPageState salesPage(*reg.session, false);
        QmlScreenHarness screen(size);
        ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosShellPage { page: thePage; anchors.fill: parent }
})",
                                      {{QStringLiteral("thePage"), QVariant::fromValue(&salesPage)}}))
            << screen.errors().toStdString();
        // The register's earlier work has ended (it would clear the error of the next).
        screen.settle();
        ASSERT_TRUE(reg.waitUntil([&] { return !sales.state().isBusy(); }, 20000));
        const qint64 totalBefore = sales.state().totalCents();
        {
            const WriteLockHolder other(reg.db.filePath());
            QCoro::waitFor(sales.addProduct(sales.state().products().front()));
            EXPECT_EQ(sales.state().errorMessage(), std::optional<QString>(busy));
            EXPECT_EQ(sales.state().totalCents(), totalBefore);
            ASSERT_TRUE(screen.waitFor([&] {
                return salesPage.noticeText() == busy && screen.isShown(QStringLiteral("page-notice"));
            }));
            screen.settle();
            screen.saveScreenshot(QStringLiteral("database-busy-sales-%1").arg(size.width()));
        }
        QCoro::waitFor(sales.addProduct(sales.state().products().front()));
        EXPECT_FALSE(sales.state().errorMessage().has_value());
        EXPECT_GT(sales.state().totalCents(), totalBefore);
        EXPECT_TRUE(screen.waitFor([&] { return !screen.isShown(QStringLiteral("page-notice")); }, 1000));
        EXPECT_NE(salesPage.noticeText(), busy);
        screen.settle();
        screen.saveScreenshot(QStringLiteral("database-busy-sales-weg-%1").arg(size.width()));
    }

    // The back office: a VAT rate saved while the page is shown, on a wide and a narrow register.
    ArticleManagementController& articles = reg.session->articleManagementController();
    PosShellPageState page(*reg.session, false);
    int saved = 0;
    for (const QSize size : {QSize(1280, 720), QSize(699, 720)}) {
        SCOPED_TRACE(size.width());
        QmlScreenHarness screen(size);
        ASSERT_TRUE(screen.loadInline(R"(import QtQuick
import Venquil.Sales
Item {
    required property PosShellPageState thePage
    PosBackofficePage { page: thePage; anchors.fill: parent }
})",
                                      {{QStringLiteral("thePage"), QVariant::fromValue(&page)}}))
            << screen.errors().toStdString();
        page._handleDrawerNavigation(QStringLiteral("btw"));
        ASSERT_TRUE(screen.waitFor([&] { return screen.isShown(QStringLiteral("article-management-table")); },
                                   30000));
        const TaxEditInput rate{std::nullopt, QStringLiteral("Nul %1").arg(++saved), 0};
        {
            const WriteLockHolder other(reg.db.filePath());
            ASSERT_TRUE(venquil::testing::runToEnd(articles.saveTax(rate)));
            EXPECT_EQ(articles.state().errorMessage, std::optional<QString>(busy));
            ASSERT_TRUE(screen.waitForProperty(QStringLiteral("article-management-error"), "text", busy));
            screen.settle();
            screen.saveScreenshot(QStringLiteral("database-busy-backoffice-%1").arg(size.width()));
        }
        // Let go: the same save goes through and the tab is back.
        ASSERT_TRUE(venquil::testing::runToEnd(articles.saveTax(rate)));
        EXPECT_FALSE(articles.state().errorMessage.has_value());
        EXPECT_TRUE(
            screen.waitFor([&] { return screen.isShown(QStringLiteral("article-management-table")); }));
    }
}

} // namespace database_busy_text_test
