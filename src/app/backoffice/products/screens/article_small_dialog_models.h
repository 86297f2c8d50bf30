/*
 * Gives five dialogs the same shape: a create() coroutine builds the model from an optional id and
 * hands it over as a base-class pointer, view() exposes the working fields as a map, set() takes
 * changes by key, and save() or remove() start the matching coroutine. The optional row passed to
 * the constructor is kept beside the working fields. Typed numbers are held as text, so input that
 * is not a number yet can stay in its field until it is checked.
 */
#pragma once

// The view models of the article management page's smaller dialogs: the VAT rate, the revenue group, the
// condiment, the pop-up group and the pop-up choice. Each keeps its working values while its dialog is open,
// checks what the dialog checks itself, and saves and deletes through the page's controller.

#include "app/backoffice/products/screens/article_dialog_support.h"
#include "core/use_cases/article_management/article_management_rows.h"

#include <QCoroTask>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace venquil {

struct PrintCategoryEntry;

class ArticleTaxDialogModel : public ArticleDialogModel {
    Q_OBJECT
public:
    // Holds an en dash, which takes three bytes in UTF-8, so turn it into a QString with
    // fromUtf8(); fromLatin1() would give three wrong characters.
    static constexpr const char* kInvalidPercent = "Voer een geldig percentage in (0–100).";

    // A constructor cannot co_await, so whatever has to be waited for belongs here, before the
    // constructor runs. The arguments are taken by value because a coroutine keeps such copies in
    // its frame, while a reference could dangle after the first suspension. The caller owns the
    // model it gets.
    static QCoro::Task<std::unique_ptr<ArticleDialogModel>> create(ArticleDialogEnvironment env,
                                                                   std::optional<QString> taxId);
    ArticleTaxDialogModel(ArticleDialogEnvironment env, std::optional<AdminTaxRow> row);

    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    // Drops the returned task. A QCoro task starts at once and runs on without its handle, so QML
    // has control back at the first wait and gets no return value; C++ code that must know when
    // the work is done awaits saveNow() instead.
    Q_INVOKABLE void save() { saveNow(); }
    Q_INVOKABLE void remove() { removeNow(); }
    QCoro::Task<void> saveNow();
    QCoro::Task<void> removeNow();

private:
    std::optional<AdminTaxRow> _row;
    QString _name;
    QString _percent;
    std::optional<QString> _percentError;
    bool _includesTax = true;
    bool _isActive = true;
};

class ArticleGroupDialogModel : public ArticleDialogModel {
    Q_OBJECT
public:
    static QCoro::Task<std::unique_ptr<ArticleDialogModel>> create(ArticleDialogEnvironment env,
                                                                   std::optional<QString> groupId);
    ArticleGroupDialogModel(ArticleDialogEnvironment env, std::optional<AdminGroupRow> row,
                            QString routingMode, std::vector<std::pair<QString, QString>> printCategories,
                            std::optional<QString> printCategoryId);

    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    Q_INVOKABLE void pickColor() { pickColorNow(); }
    Q_INVOKABLE void save() { saveNow(); }
    Q_INVOKABLE void remove() { removeNow(); }
    QCoro::Task<void> pickColorNow();
    QCoro::Task<void> saveNow();
    QCoro::Task<void> removeNow();

private:
    std::optional<AdminGroupRow> _row;
    QString _name;
    bool _isActive = true;
    // Optional, so that no colour stays distinct from every colour value, zero included.
    std::optional<qint64> _tabColor;
    QString _routingMode;
    std::vector<std::pair<QString, QString>> _printCategories; // id, name
    std::optional<QString> _printCategoryId;
};

class ArticleModifierDialogModel : public ArticleDialogModel {
    Q_OBJECT
public:
    static QCoro::Task<std::unique_ptr<ArticleDialogModel>> create(ArticleDialogEnvironment env,
                                                                   std::optional<QString> modifierId);
    ArticleModifierDialogModel(ArticleDialogEnvironment env, std::optional<AdminModifierRow> row);

    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    Q_INVOKABLE void save() { saveNow(); }
    Q_INVOKABLE void remove() { removeNow(); }
    QCoro::Task<void> saveNow();
    QCoro::Task<void> removeNow();

private:
    std::optional<AdminModifierRow> _row;
    QString _name;
    QString _price;
    QString _groupId;
    QString _taxId;
    QString _role;
    bool _showOnGrid = false;
    bool _isActive = true;
    std::optional<QString> _error;
};

class ArticlePromptGroupDialogModel : public ArticleDialogModel {
    Q_OBJECT
public:
    static constexpr const char* kNotWhole = "Voer gehele getallen in voor min/max.";

    static QCoro::Task<std::unique_ptr<ArticleDialogModel>> create(ArticleDialogEnvironment env,
                                                                   std::optional<QString> groupId);
    ArticlePromptGroupDialogModel(ArticleDialogEnvironment env, std::optional<AdminPromptGroupDetailRow> row,
                                  std::vector<AdminPromptGroupProductLinkRow> linked);

    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    Q_INVOKABLE void save() { saveNow(); }
    Q_INVOKABLE void remove() { removeNow(); }
    Q_INVOKABLE void addChoice() { openChoice(std::nullopt); }
    // The id is copied into the optional before openChoice() starts, so it outlives the QML
    // argument while the coroutine waits. addChoice() passes an empty optional instead, as there
    // is no id yet.
    Q_INVOKABLE void editChoice(const QString& optionId) { openChoice(optionId); }
    QCoro::Task<void> saveNow();
    QCoro::Task<void> removeNow();
    QCoro::Task<void> openChoice(std::optional<QString> optionId);

    // applyDefaultsForType: the picked type's minimum, maximum and required flag.
    void applyDefaultsForType(const QString& type);

private:
    std::optional<AdminPromptGroupDetailRow> _row;
    QString _name;
    // These starting values belong together: a minimum of 1, a maximum of 1, single_choice and
    // required describe exactly one compulsory choice. After changing one of them, check the other
    // three.
    QString _minText = QStringLiteral("1");
    QString _maxText = QStringLiteral("1");
    QString _type = QStringLiteral("single_choice");
    bool _isRequired = true;
    bool _isActive = true;
    std::optional<QString> _error;
    std::vector<AdminPromptOptionRow> _choices;
    std::vector<AdminPromptGroupProductLinkRow> _linked;
};

class ArticlePromptOptionDialogModel : public ArticleDialogModel {
    Q_OBJECT
public:
    static QCoro::Task<std::unique_ptr<ArticleDialogModel>> create(ArticleDialogEnvironment env,
                                                                   std::optional<QString> optionId,
                                                                   std::optional<QString> fixedGroupId);
    ArticlePromptOptionDialogModel(ArticleDialogEnvironment env, std::optional<AdminPromptOptionRow> row,
                                   std::optional<QString> fixedGroupId,
                                   std::optional<QString> fixedGroupName);

    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    Q_INVOKABLE void save() { saveNow(); }
    Q_INVOKABLE void remove() { removeNow(); }
    QCoro::Task<void> saveNow();
    QCoro::Task<void> removeNow();

private:
    std::vector<AdminPromptGroupDetailRow> activeGroups() const;
    // No member of this class holds these rows, so the reference points into a list owned
    // elsewhere. Use it at once rather than keeping it across a co_await; activeGroups() returns a
    // copy that the caller owns.
    const std::vector<AdminModifierRow>& modifiers() const;

    std::optional<AdminPromptOptionRow> _row;
    // Kept apart from `_groupId`: an optional can say that no group was fixed, which an empty
    // working field cannot.
    std::optional<QString> _fixedGroupId;
    std::optional<QString> _fixedGroupName;
    QString _groupId;
    QString _priceMode = QStringLiteral("override_price");
    std::optional<QString> _modifierId;
    QString _surcharge;
    QString _online;
    QString _kiosk;
    QString _sort = QStringLiteral("0");
    bool _isActive = true;
    std::optional<QString> _error;
};

} // namespace venquil
