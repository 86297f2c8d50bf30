#pragma once

// Seeding of order lines and a recording stock booking for the tests of the option, attached-line and
// quantity commands.

#include "core/repositories/orders/order_line_repository.h"
#include "core/use_cases/stock/voorraad_boeking.h"
#include "support/sales_fixtures.h"

#include <QStringList>

#include <stdexcept>

#include <map>
#include <vector>

namespace venquil::testing {

inline const QString kLineOrder = QStringLiteral("o-1");
inline const QString kProductLine = QStringLiteral("line-p");

// A live product line of order o-1 at a rate, with its net total worked out as the add-product command does.
inline OrderLineEntry seededProductLine(const QString& id, qint64 unitPriceCents, double quantity,
                                        qint64 totalCents, const QString& taxRateId, qint64 basisPoints) {
    OrderLineEntry line;
    line.id = id;
    line.tenantId = kSalesTenant;
    line.locationId = kSalesLocation;
    line.orderId = kLineOrder;
    line.productId = QStringLiteral("p-cola");
    line.lineType = QStringLiteral("product");
    line.name = QStringLiteral("Cola");
    line.quantity = quantity;
    line.unitPriceCents = unitPriceCents;
    line.totalCents = totalCents;
    line.taxRateId = taxRateId;
    line.taxRatePercentBasisPoints = basisPoints;
    line.revenueGroupId = QStringLiteral("rg-1");
    line.version = 1;
    line.createdAt = QDateTime(QDate(2025, 1, 1), QTime(9, 30), Qt::UTC);
    line.updatedAt = line.createdAt;
    return line;
}

// A child line under a parent, one second younger than the previous child given by `order`.
inline OrderLineEntry seededChildLine(const QString& id, const QString& parentId, const QString& lineType,
                                      double quantity, qint64 unitPriceCents, qint64 totalCents,
                                      std::optional<QString> taxRateId, std::optional<qint64> basisPoints,
                                      int order = 1) {
    OrderLineEntry line = seededProductLine(id, unitPriceCents, quantity, totalCents, QString(), 0);
    line.parentOrderLineId = parentId;
    line.productId = std::nullopt;
    line.lineType = lineType;
    line.name = lineType;
    line.taxRateId = std::move(taxRateId);
    line.taxRatePercentBasisPoints = basisPoints;
    line.createdAt = line.createdAt.addSecs(order);
    line.updatedAt = line.createdAt;
    return line;
}

inline void seedLine(AppDatabase& database, const OrderLineEntry& line) {
    OrderLineRepository(database).create(line);
}

// Every line of order o-1, deleted ones included, by id.
inline std::map<QString, OrderLineEntry> linesById(AppDatabase& database,
                                                   const QString& orderId = kLineOrder) {
    std::map<QString, OrderLineEntry> out;
    for (auto& line : OrderLineRepository(database).listAllByOrder(orderId, true))
        out.emplace(line.id, line);
    return out;
}

// Records what the quantity change asks of the stock.
class RecordingVoorraadBoeking final : public VoorraadBoeking {
public:
    struct StemAfCall {
        QStringList orderIds;
        bool alleenTerugboeken = false;
    };
    void bijAfrekenen(const QString&) override {}
    void stemAf(const QStringList& orderIds, bool alleenTerugboeken) override {
        stemAfCalls.push_back({orderIds, alleenTerugboeken});
        if (throwOnStemAf)
            throw std::runtime_error("stock service down");
    }
    void boekTerug(const QString&, const QHash<QString, qint64>&, const QString&) override {}

    std::vector<StemAfCall> stemAfCalls;
    bool throwOnStemAf = false;
};

} // namespace venquil::testing
