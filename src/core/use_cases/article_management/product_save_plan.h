#pragma once

// Turns one product edit into the save command: the new product record (its version raised, its tenant and
// location kept on an update) and the price, barcode, routing and link rows to write. Pure; the caller
// reads the stored product first.

#include "core/use_cases/article_management/article_edit_inputs.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace venquil {

// A refused edit; its message is the Dutch text for the operator.
class ArticleEditError : public std::runtime_error {
public:
    explicit ArticleEditError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct ProductSaveContext {
    QString tenantId;
    QString locationId; // empty: none
    QString deviceId;
    QDateTime now;        // UTC, one moment for every row of the save
    QString newProductId; // "prod-" + UUID, used when the input has no id
    QString commandId;    // "cmd-prod-" + UUID
};

// Throws ArticleEditError for a role or shelf-label content the rules refuse.
SaveProductCommand planProductSave(const ProductEditInput& input, const std::optional<ProductEntry>& stored,
                                   const ProductSaveContext& context);

} // namespace venquil
