#pragma once

// The service behind the article management page: reads its rows and writes articles, revenue groups, VAT
// rates, condiments, pop-up groups and options, screen categories and the kiosk menu for the register's
// tenant and location. Every catalogue write is refused on a register that is not the master-data
// authority before anything is written. Writes go through the master-data runner (articles, groups, VAT
// rates, condiment links, pop-up groups and links), which records their changes for the other registers in
// the write's own transaction and calls the change hook after the commit; prompt options, link channels and
// screen categories are written directly and recorded in the same transaction. Errors are thrown as
// ArticleEditError (or the database's error); the controller turns them into its texts. Event loop only.

#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/runtime/owner_guard.h"
#include "core/use_cases/article_management/article_edit_inputs.h"
#include "core/use_cases/article_management/article_management_reads.h"
#include "core/use_cases/article_management/product_import.h"
#include "core/use_cases/article_management/product_save_plan.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace venquil {

class AppDatabase;
class MasterdataAuthorityGuard;
class RuntimeMasterdataDistributionService;

struct ArticleManagementServiceParts {
    AppDatabase* database = nullptr;
    const MasterdataAuthorityGuard* guard = nullptr;
    RuntimeMasterdataDistributionService* distribution = nullptr;
    // Schedules the portal push of an entity type's section (PortalSyncService::pushSectionForEntity);
    // empty without a portal sync.
    std::function<void(const QString& entityType)> pushSection;
    QString tenantId;
    QString locationId;
    QString deviceId;
    const Clock* clock = nullptr; // none: the system clock
    IdSource* ids = nullptr;      // none: UUID version 4 texts
};

// One row of saveProducts: the saved product's id, or the text saveProduct would have thrown for it.
struct ProductSaveOutcome {
    std::optional<QString> productId;
    std::optional<QString> failure;

    bool operator==(const ProductSaveOutcome&) const = default;
};

class ArticleManagementService {
public:
    static constexpr const char* kAuthorityMessage =
        "Wijzigingen kunnen alleen worden uitgevoerd op de hoofdkassa of in online beheer.";

    explicit ArticleManagementService(ArticleManagementServiceParts parts);

    // Reads.
    QCoro::Task<ArticleManagementSnapshot> loadSnapshot(ArticleSnapshotFlags flags);
    QCoro::Task<std::vector<AdminKioskCategoryRow>> loadKioskCategories();
    QCoro::Task<std::vector<AdminKioskLinkedProductRow>> loadKioskLinkedProducts(QString kioskCategoryId);
    QCoro::Task<std::vector<AdminScreenLinkedProductRow>> loadLinkedProductsForCategory(QString categoryId);
    QCoro::Task<std::vector<AdminPromptGroupProductLinkRow>> listProductsLinkedToPromptGroup(QString groupId);
    QCoro::Task<std::vector<AdminProductModifierLinkRow>> listModifierLinksForProduct(QString productId);
    QCoro::Task<std::vector<AdminProductPromptLinkRow>> listPromptLinksForProduct(QString productId);

    // Products.
    QCoro::Task<QString> saveProduct(ProductEditInput input);
    QCoro::Task<void> softDeleteProduct(QString productId);
    // Saves the products as saveProduct does, all in one command and one transaction: each row with its
    // change records and audit rows, undone alone when it fails. One outcome per input, in order. Throws
    // (nothing saved) on a register that is not the authority or when the transaction as a whole fails.
    QCoro::Task<std::vector<ProductSaveOutcome>> saveProducts(std::vector<ProductEditInput> inputs);
    // Checks the data rows of an import file on the database worker against the location's live revenue
    // groups and VAT rates and all its products.
    QCoro::Task<std::vector<ProductImportRow>> checkProductImport(ProductImportFile file,
                                                                  ProductImportMapping mapping);

    // Groups, VAT rates and condiments.
    QCoro::Task<void> saveGroup(GroupEditInput input);
    QCoro::Task<void> softDeleteGroup(QString groupId);
    QCoro::Task<void> saveTax(TaxEditInput input);
    QCoro::Task<void> softDeleteTax(QString taxRateId);
    QCoro::Task<QString> saveModifier(ModifierEditInput input);
    QCoro::Task<void> softDeleteModifier(QString productId);
    QCoro::Task<QString> linkModifierProduct(bool isDefault, QString modifierProductId, QString priceMode,
                                             QString parentProductId);
    QCoro::Task<void> unlinkModifierProduct(QString linkId);

    // Pop-up groups, options and links.
    QCoro::Task<QString> savePromptGroup(PromptGroupEditInput input);
    QCoro::Task<void> softDeletePromptGroup(QString groupId);
    QCoro::Task<QString> savePromptOption(PromptOptionEditInput input);
    QCoro::Task<void> softDeletePromptOption(QString optionId);
    QCoro::Task<QString> linkPromptGroupToProduct(QString productId, QString promptGroupId);
    QCoro::Task<void> unlinkPromptLink(QString linkId);
    QCoro::Task<void> setPromptLinkChannels(QString linkId, SalesChannelSet channels);

    // Screen categories and the kiosk menu.
    QCoro::Task<QString> createScreenCategory(QString name);
    QCoro::Task<void> softDeleteScreenCategory(QString categoryId);
    QCoro::Task<void> reorderScreenCategoryTabs(QString categoryId, bool towardsStart);
    QCoro::Task<void> updateScreenCategoryTabColor(QString categoryId, std::optional<qint64> color);
    QCoro::Task<void> updateScreenCategoryParent(QString categoryId, std::optional<QString> parentId);
    QCoro::Task<QString> createKioskCategory(QString name);
    QCoro::Task<void> deleteKioskCategory(QString kioskCategoryId);
    QCoro::Task<void> moveKioskCategoryOrder(QString kioskCategoryId, bool towardsStart);
    QCoro::Task<void> updateKioskCategoryImageUrl(QString kioskCategoryId, std::optional<QString> imageUrl);
    QCoro::Task<void> addProductToKioskCategory(QString kioskCategoryId, QString productId);
    QCoro::Task<void> removeProductFromKioskCategory(QString linkId);
    QCoro::Task<void> moveKioskProductOrder(QString kioskCategoryId, QString linkId, bool towardsStart);
    // Schedules the push of the kiosk categories to the portal; nothing without a portal sync.
    void meldKioskCategorieenAanPortal();

    // Throws the authority text on a register that is not the master-data authority.
    void weigerOpSatelliet() const;

private:
    QString newId(const char* prefix) const;
    QDateTime now() const;

    ArticleManagementServiceParts _parts;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
