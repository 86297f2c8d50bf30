#pragma once

// The cloud's "sale.finalized" ingest payload built from a sale receipt that another register stored at
// the main register. Pure: the same receipt always gives the same payload.

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <stdexcept>

namespace venquil {

using Json = nlohmann::ordered_json;

// A receipt that cannot be turned into a payload (a line quantity that is text but no number).
class HubReceiptMappingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HubSaleReceiptIngestMapper {
    // `receipt` is the stored receipt document (a JSON object). Throws HubReceiptMappingError.
    static Json buildSaleFinalizedIngestPayload(const QDateTime& createdAt, const Json& receipt,
                                                const QString& saleId, const QString& deviceId);
};

} // namespace venquil
