// A revenue group's dialog closes while its save waits on the busy database worker (the example shop's
// register, real controller and service): the group, its print category ("per_groep" routing) and the
// portal's copy of it are still stored whole, as one operation of the page's controller.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/products/article_management_controller.h"
#include "app/backoffice/products/screens/article_dialog_support.h"
#include "app/backoffice/products/screens/article_management_rules.h"
#include "app/backoffice/products/screens/article_small_dialog_models.h"
#include "app/network/venquil_network_providers.h"
#include "app/sales/sales_page_fixture.h"
#include "core/repositories/printing/print_routing_settings_repository.h"
#include "core/use_cases/network/venquil_network_settings.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace article_group_dialog_test {

using namespace venquil;
using venquil::sales_page_fixture::SalesRegister;

using PortalCall = std::pair<QString, std::optional<QString>>;

// The portal link as the dialog reaches it: records what it is told.
class RecordingPortal final : public ArticleCatalogPortal {
public:
    // The list is shared rather than owned, because the factory makes the portal and the test
    // still has to read the calls once that portal is gone.
    explicit RecordingPortal(std::shared_ptr<std::vector<PortalCall>> calls) : _calls(std::move(calls)) {}
    void updateRevenueGroupPrintCategory(QString groupId, std::optional<QString> printCategoryId) override {
        _calls->emplace_back(groupId, printCategoryId);
    }
    QCoro::Task<PrijsniveausKoppeling> koppelPrijsniveaus() override { co_return PrijsniveausKoppeling{}; }

private:
    std::shared_ptr<std::vector<PortalCall>> _calls;
};

// Runs the event loop until the condition holds or ten seconds pass. The condition is tested once
// more at the end, so one met in the last pass still counts, and a save that hangs yields false
// instead of blocking the test.
bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(std::chrono::seconds(10));
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(ArticleGroupDialog, AGroupSavedWhileItsDialogClosesKeepsItsPrintCategoryAndPortalUpdate) {
    auto calls = std::make_shared<std::vector<PortalCall>>();
    // The setter hands back the factory it replaces, which is kept so that it can be restored
    // after the register is gone.
    ArticleCatalogPortalFactory previous = setArticleCatalogPortalFactory(
        [calls](PosShellSession&) { return std::make_shared<RecordingPortal>(calls); });
    {
        SalesRegister reg;
        reg.signIn();
        reg.initialize();
        VenquilNetworkSettings network;
        network.deviceId = QStringLiteral("device-1");
        network.role = VenquilDeviceRole::hub;
        reg.deps->networkProviders->setSettings(network);
        ArticleManagementController& articles = reg.session->articleManagementController();
        QCoro::waitFor(articles.load());
        ASSERT_FALSE(articles.state().groups.empty());
        // A copy, not a reference: the rows in the state are expected to change after the save,
        // while the id is needed up to the last check.
        const AdminGroupRow group = articles.state().groups.front();
        VenquilBackofficeContext context(reg.session.get(), [](const QString&, int, const QString&) {});

        std::unique_ptr<ArticleDialogModel> dialog = QCoro::waitFor(ArticleGroupDialogModel::create(
            ArticleDialogEnvironment{&articles, &context, nullptr}, group.id));
        dialog->set(QStringLiteral("name"), QStringLiteral("Keukengerechten"));
        dialog->set(QStringLiteral("printCategoryId"), QStringLiteral("cat-keuken"));
        {
            // The hold outlives both the save call and the dialog. It ends at the closing brace,
            // so whatever the save still has to do on the database happens without a dialog.
            venquil::testing::WorkerHold busy(reg.deps->database);
            static_cast<ArticleGroupDialogModel*>(dialog.get())->save();
            dialog.reset(); // the dialog closes while the save waits
        }

        // The portal call comes back through the event loop, so it has to be pumped here. Without
        // this the list could still be empty when it is compared.
        ASSERT_TRUE(spinUntil([&] { return !calls->empty(); }));
        EXPECT_EQ(*calls, (std::vector<PortalCall>{{group.id, QStringLiteral("cat-keuken")}}));
        // Reads the routing settings from the database instead of the controller's state, which
        // shows that the category was really stored. A missing settings entry gives nullopt and
        // fails the comparison below.
        const std::optional<QString> stored = reg.db.run([id = group.id](AppDatabase& d) {
            const std::optional<PrintRoutingSettingEntry> settings = PrintRoutingSettingsRepository(d).load();
            return settings ? groupPrintCategoryFromJson(settings->revenueGroupPrintCategoryJson, id)
                            : std::nullopt;
        });
        EXPECT_EQ(stored, QStringLiteral("cat-keuken"));
        // The portal can be told before the controller has finished saving and reloading, so both
        // flags must drop before the rows are read.
        ASSERT_TRUE(spinUntil([&] { return !articles.state().isSaving && !articles.state().isLoading; }));
        bool renamed = false;
        // Id and name must match on the same row; a second group created under the new name would
        // not pass.
        for (const AdminGroupRow& row : articles.state().groups)
            renamed = renamed || (row.id == group.id && row.name == QStringLiteral("Keukengerechten"));
        EXPECT_TRUE(renamed);
    }
    setArticleCatalogPortalFactory(std::move(previous));
}

} // namespace article_group_dialog_test
