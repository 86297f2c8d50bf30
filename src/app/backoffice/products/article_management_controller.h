#pragma once

// The state holder behind the article management page: keeps one ArticleManagementState, reloads it from
// ArticleManagementService and runs every change the tabs ask for through the service. No failure reaches a
// screen: it becomes the state's error text (the link operations also hand it to their caller). Loads carry
// a generation: a load never overwrites what a load started after it wrote. UI thread only.

#include "app/backoffice/products/article_management_state.h"
#include "core/use_cases/article_management/article_edit_inputs.h"
#include "core/use_cases/article_management/article_management_reads.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class ArticleManagementService;

class ArticleManagementController : public QObject {
    Q_OBJECT

public:
    // Reads the snapshot; the service's loadSnapshot unless a test puts another in front.
    using SnapshotLoader = std::function<QCoro::Task<ArticleManagementSnapshot>(ArticleSnapshotFlags)>;

    static constexpr const char* kLoadFailed = "Artikelbeheer laden mislukt.";

    // `service` must outlive the controller. Nothing is loaded until load() is called.
    explicit ArticleManagementController(ArticleManagementService& service, QObject* parent = nullptr);

    const ArticleManagementState& state() const { return _state; }
    ArticleManagementService& service() const { return _service; }
    void setSnapshotLoader(SnapshotLoader loader) { _snapshotLoader = std::move(loader); }

    // The flags and search text a load passes for the current state.
    ArticleSnapshotFlags snapshotFlags() const;

    QCoro::Task<void> load(bool showLoadingIndicator = true);
    void selectTab(ArticleManagementTab tab);
    void setActiveFilterForCurrentTab(ArticleActiveFilter filter);
    // The Artikelen and Statiegeld tabs search the database: their text reloads quietly.
    void setSearchQueryForCurrentTab(const QString& text);
    QCoro::Task<void> selectScreenCategory(std::optional<QString> categoryId);
    QCoro::Task<void> selectKioskCategory(QString kioskCategoryId);
    QCoro::Task<void> refreshKioskCategories();

    // Busy operations.
    // `refusal`, when given, receives the save's own refusal (an ArticleEditError's message, such as a
    // pending link's "Related prompt group is inactive."), else the page's text; the page's error line
    // keeps "Opslaan van artikel mislukt.".
    QCoro::Task<std::optional<QString>> saveProduct(ProductEditInput input, QString* refusal = nullptr);
    QCoro::Task<void> softDeleteProduct(QString productId);
    // `afterSaved` (the dialog's print category) runs once the group was stored, as part of the same
    // operation of this controller (which lives with the session): a dialog that closes meanwhile loses
    // nothing of it.
    QCoro::Task<void> saveGroup(GroupEditInput input, std::function<QCoro::Task<void>()> afterSaved = {});
    QCoro::Task<void> softDeleteGroup(QString groupId);
    QCoro::Task<void> saveTax(TaxEditInput input);
    QCoro::Task<void> softDeleteTax(QString taxRateId);
    QCoro::Task<void> saveModifier(ModifierEditInput input);
    QCoro::Task<void> softDeleteModifier(QString productId);
    QCoro::Task<void> savePromptGroup(PromptGroupEditInput input);
    QCoro::Task<void> softDeletePromptGroup(QString groupId);
    QCoro::Task<void> savePromptOption(PromptOptionEditInput input);
    QCoro::Task<void> softDeletePromptOption(QString optionId);
    QCoro::Task<void> createScreenCategory(QString name);
    QCoro::Task<void> softDeleteScreenCategory(QString categoryId);
    QCoro::Task<void> reorderScreenCategoryTab(QString categoryId, bool towardsStart);
    QCoro::Task<void> updateScreenCategoryTabColor(QString categoryId, std::optional<qint64> color);
    QCoro::Task<void> updateScreenCategoryParent(QString categoryId, std::optional<QString> parentId);
    QCoro::Task<void> createKioskCategory(QString name);
    QCoro::Task<void> deleteKioskCategory(QString kioskCategoryId);
    QCoro::Task<void> updateKioskCategoryImageUrl(QString kioskCategoryId, std::optional<QString> imageUrl);
    QCoro::Task<void> addProductToKioskCategory(QString kioskCategoryId, QString productId);
    QCoro::Task<void> removeProductFromKioskCategory(QString linkId);

    // Busy operations that also hand their failure (ArticleEditError with the text) to the caller.
    QCoro::Task<void> linkModifierProduct(bool isDefault, QString modifierProductId, QString priceMode,
                                          QString parentProductId);
    QCoro::Task<void> unlinkModifierProduct(QString linkId);
    QCoro::Task<void> linkPromptGroupToProduct(QString productId, QString promptGroupId);
    QCoro::Task<void> unlinkPromptLink(QString linkId);
    QCoro::Task<void> setPromptLinkChannels(QString linkId, SalesChannelSet channels);

    // Not busy; a failure passes on to the caller.
    QCoro::Task<void> moveKioskCategoryOrder(QString kioskCategoryId, bool towardsStart);
    QCoro::Task<void> moveKioskProductOrder(QString linkId, bool towardsStart);

    // The records one import command saves in one transaction.
    static constexpr std::size_t kImportBatchRows = 500;
    // Told after each batch how many of the records have been handled.
    using ImportProgress = std::function<void(int done, int total)>;

    // Saves the records in batches of kImportBatchRows (each batch one command and one transaction, each
    // record undone alone when it fails), counts and collects failures ("Rij <n>: <name>: <text>" for a
    // record with a source line, else "<name>: <text>"), reports progress after each batch, reloads
    // quietly once at the end. A batch that fails as a whole lists each of its records with its text.
    QCoro::Task<ImportProductsResult> importProducts(std::vector<ProductEditInput> inputs,
                                                     ImportProgress progress = {});

    // A portal pull applied these sections: "articles", "tax_rates", "revenue_groups", "users" or
    // "prompts" reload quietly.
    void onPortalSyncCompleted(const QStringList& sections);

    // The text of a failure: an ArticleEditError's message with a leading "Exception: " removed, else
    // `fallback`; with `anyException` any exception's text.
    static QString failureText(const std::exception_ptr& error, const QString& fallback,
                               bool anyException = false);

Q_SIGNALS:
    void stateChanged();

private:
    void publish(ArticleManagementState state);
    // Reads the products of a kiosk category and shows them.
    QCoro::Task<void> showKioskLinkedProducts(QString kioskCategoryId);
    void beginBusy();
    void endBusy(std::optional<QString> error = std::nullopt);
    // The failure of a busy call; empty on success.
    struct BusyOutcome {
        std::exception_ptr failure;
    };
    // Runs a busy call: on success the follow-up, on failure the text; returns the failure.
    template <typename Call, typename After>
    QCoro::Task<BusyOutcome> busy(Call call, After after, QString fallback, bool exceptionText,
                                  bool anyException = false);
    // What follows a service call that succeeded.
    enum class AfterCall { reload, quietReload, refreshKiosk, nothing };
    std::function<QCoro::Task<void>()> afterCall(AfterCall after);
    // One service call as a busy call, its own result not needed: the page reloads after it. With `passOn`
    // a failure is thrown to the caller as an ArticleEditError with its text.
    template <typename ServiceCall>
    QCoro::Task<void> runCall(ServiceCall call, AfterCall after, QString fallback, bool exceptionText,
                              bool passOn = false);

    ArticleManagementService& _service;
    SnapshotLoader _snapshotLoader;
    ArticleManagementState _state = ArticleManagementState::initial();
    quint64 _loadsStarted = 0;
    quint64 _loadApplied = 0;
};

} // namespace venquil
