#pragma once

// View model of the product dialog ("Nieuw artikel", "Artikel bewerken"): the working copy of one article
// with its prices per level and channel, content, accent, revenue group and VAT rate, print routing and
// allergens, and its two link sections (pop-up groups with their channels, direct condiments; kept pending
// for a new article). The save is one saveProduct call that carries the routing, the allergens and the
// pending links: either all of it is stored or nothing is.

#include "app/backoffice/products/screens/article_dialog_support.h"
#include "core/domain/catalogue/artikel_inhoud.h"
#include "core/use_cases/article_management/article_edit_inputs.h"
#include "core/use_cases/article_management/article_management_rows.h"

#include <QCoroTask>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

// What the dialog loads before it shows.
struct ProductDialogLoads {
    std::vector<AdminProductPromptLinkRow> promptLinks;
    std::vector<AdminProductModifierLinkRow> modifierLinks;
    std::vector<std::pair<QString, QString>> printCategories; // id, label ("Bar (niet afgedrukt)")
    std::optional<QString> printCategoryId;
    QStringList printerRoleKeys;
    std::map<QString, QString> printerRoleLabels;
    QStringList allergenCodes;
};

// An extra price level of the dialog: the levels other than "default", "member" and the first one.
struct ProductDialogLevel {
    QString id;
    QString name;
};

// The image address the preview loads: an http or https address without white space; empty otherwise.
QString productImagePreviewUrl(const std::optional<QString>& imageUrl);

class ArticleProductDialogModel : public ArticleDialogModel {
    Q_OBJECT
public:
    static QCoro::Task<std::unique_ptr<ArticleDialogModel>>
    create(ArticleDialogEnvironment env, std::optional<QString> productId, std::optional<QString> forceType);
    ArticleProductDialogModel(ArticleDialogEnvironment env, std::optional<AdminProductRow> row,
                              std::optional<QString> forceType, ProductDialogLoads loads,
                              std::vector<ProductDialogLevel> levels, QString memberLabel,
                              QString routingMode, bool authority, QString newProductId);

    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;

    Q_INVOKABLE void togglePrinterRole(const QString& key, bool selected);
    Q_INVOKABLE void setAllergens(const QStringList& codes);
    Q_INVOKABLE void clearContent();
    Q_INVOKABLE void pickAccent() { pickAccentNow(); }
    Q_INVOKABLE void linkGroup() { linkGroupNow(); }
    Q_INVOKABLE void removePendingGroup(const QString& groupId);
    Q_INVOKABLE void unlinkPrompt(const QString& linkId) { unlinkPromptNow(linkId); }
    Q_INVOKABLE void toggleChannel(const QString& linkId, const QString& channel, bool selected) {
        toggleChannelNow(linkId, channel, selected);
    }
    Q_INVOKABLE void linkModifier() { linkModifierNow(); }
    Q_INVOKABLE void removePendingModifier(const QString& modifierId);
    Q_INVOKABLE void unlinkModifier(const QString& linkId) { unlinkModifierNow(linkId); }
    Q_INVOKABLE void save() { saveNow(); }
    Q_INVOKABLE void remove() { removeNow(); }

    QCoro::Task<void> pickAccentNow();
    QCoro::Task<void> linkGroupNow();
    QCoro::Task<void> unlinkPromptNow(QString linkId);
    QCoro::Task<void> toggleChannelNow(QString linkId, QString channel, bool selected);
    QCoro::Task<void> linkModifierNow();
    QCoro::Task<void> unlinkModifierNow(QString linkId);
    QCoro::Task<void> saveNow();
    QCoro::Task<void> removeNow();

    // The input the save hands over (after the content was read); none with the content's error set.
    std::optional<ProductEditInput> buildInput();
    const QString& productId() const { return _productId; }
    bool isNew() const { return !_row.has_value(); }

private:
    QCoro::Task<void> reloadLinks();
    bool memberShown() const { return _levels.empty(); }

    std::optional<AdminProductRow> _row;
    ProductDialogLoads _loads;
    std::vector<ProductDialogLevel> _levels;
    QString _memberLabel;
    QString _routingMode;
    bool _authority = true;
    QString _productId;

    QString _name;
    QString _price = QStringLiteral("0.00");
    QString _memberPrice;
    std::map<QString, QString> _levelPrices;
    QString _onlinePrice;
    QString _kioskPrice;
    QString _barcode;
    QString _type = QStringLiteral("normal");
    QString _role = QStringLiteral("normal");
    bool _isActive = true;
    bool _showOnGrid = true;
    bool _openPrice = false;
    bool _noDiscount = false;
    bool _weighed = false;
    std::optional<bool> _shelfLabel;
    QString _content;
    InhoudInvoerEenheid _unit = InhoudInvoerEenheid::gram;
    std::optional<QString> _contentError;
    std::optional<qint64> _accent;
    QString _groupId;
    QString _taxId;
    std::optional<QString> _printCategoryId;
    QStringList _roleKeys;
    QStringList _allergens;

    // Link sections.
    std::vector<std::pair<QString, QString>> _pendingGroups; // id, name
    std::vector<PendingModifierLink> _pendingModifiers;
    QString _chosenGroup;
    QString _chosenModifier;
    QString _modifierPriceMode = QStringLiteral("product_price");
    bool _modifierDefault = false;
    bool _linkingModifier = false;
    std::optional<QString> _popupError;
    std::optional<QString> _modifierError;
    bool _saving = false;
};

} // namespace venquil
