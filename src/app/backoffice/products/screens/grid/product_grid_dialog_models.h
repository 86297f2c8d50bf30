#pragma once

// The two questions of the grid editor that hold state while open: the price rule of a modifier key
// ("Prijs op modifier-toets") and the product chooser of a tapped cell (at most 800 products, a search over
// name and sku, "Cel leegmaken").

#include "app/backoffice/products/screens/article_dialog_support.h"
#include "app/backoffice/products/screens/grid/product_grid_editor_rules.h"
#include "core/domain/catalogue/product_entry.h"

#include <QSet>

#include <optional>
#include <vector>

namespace venquil {

class PosGridPriceDialogModel : public ArticleDialogModel {
    Q_OBJECT

public:
    explicit PosGridPriceDialogModel(ArticleDialogEnvironment environment, QObject* parent = nullptr)
        : ArticleDialogModel(std::move(environment), parent) {}

    // {mode, cents, showCents, error}.
    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    // "OK": the rule, or the error while the amount is not a whole number.
    Q_INVOKABLE void confirm();

    const std::optional<PosGridModifierPrice>& result() const { return _result; }

private:
    QString _mode = QStringLiteral("product_price");
    QString _cents = QStringLiteral("0");
    QString _error;
    std::optional<PosGridModifierPrice> _result;
};

class PosGridSlotPickerModel : public ArticleDialogModel {
    Q_OBJECT

public:
    static constexpr int kLimit = 800;

    PosGridSlotPickerModel(ArticleDialogEnvironment environment, QString title, QSet<QString> excluded,
                           bool modifierTile, QObject* parent = nullptr);

    // Reads the products once.
    QCoro::Task<void> load();

    // {title, loading, query, items: [{id, name, sku, accent}]}.
    QVariantMap view() const override;
    void set(const QString& key, const QVariant& value) override;
    Q_INVOKABLE void choose(const QString& productId);
    Q_INVOKABLE void clearCell();

    const std::optional<ProductEntry>& chosen() const { return _chosen; }
    bool clearChosen() const { return _clear; }

private:
    QString _title;
    QSet<QString> _excluded;
    bool _modifierTile = false;
    bool _loading = true;
    QString _query;
    std::vector<ProductEntry> _products;
    std::optional<ProductEntry> _chosen;
    bool _clear = false;
};

} // namespace venquil
