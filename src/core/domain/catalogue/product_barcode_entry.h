#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace venquil {

// One barcode of a product.
struct ProductBarcodeEntry {
    QString id;
    QString productId;
    QString tenantId;
    std::optional<QString> locationId;
    QString barcode;
    QString barcodeType; // the back office writes "ean13"
    bool isPrimary = false;
    qint64 version = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> deletedAt;

    bool operator==(const ProductBarcodeEntry&) const = default;
};

} // namespace venquil
