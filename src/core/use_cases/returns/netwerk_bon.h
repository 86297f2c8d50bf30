#pragma once

// A sale receipt found through the main register (one element of its receipt search), read for the return
// dialog: its identity, what is already returned of it, and the local sale records the return is booked
// from.

#include "core/domain/sales/sale_entries.h"
#include "core/runtime/clock.h"

#include <QDateTime>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace venquil {

using Json = nlohmann::ordered_json;

class NetwerkBon {
public:
    // `bon` is the receipt map as the main register answered it; `clock` gives the time used for a receipt
    // without a readable creation time.
    explicit NetwerkBon(const Json& bon, const Clock& clock = SystemClock::instance());

    const Json& bon() const { return *_bon; }

    // The sale id, "" when absent.
    QString saleId() const;
    std::optional<qint64> deviceNumber() const;
    std::optional<qint64> receiptNumber() const;
    std::optional<QString> receiptSeries() const;
    std::optional<QString> deviceLabel() const;
    // The creation time in local time; the present time when absent or unreadable.
    QDateTime createdAt() const;
    // Line key of the sold receipt → quantity already returned or claimed elsewhere.
    std::map<QString, double> alTerug() const;
    // The web shop's order reference of a receipt paid through "multisafepay", else none.
    std::optional<QString> mspOrderId() const;

    // The receipt as a finalized sale of this register's tenant and location.
    SaleEntry alsVerkoop(const QString& locationId, const QString& tenantId) const;
    // Its lines that are not deleted and have a line key, in receipt order.
    std::vector<SaleLineEntry> alsRegels() const;
    std::vector<SalePaymentEntry> alsBetalingen() const;

private:
    std::shared_ptr<const Json> _bon;
    const Clock* _clock;
};

// The receipt number as shown ("3-120" for a register series, else "120"); none without a receipt number.
std::optional<QString> netwerkBonNummerWeergave(const NetwerkBon& bon);

// The register that sold the receipt as shown: "Bar (kassa 2)", the label alone when it already names the
// number, "Kassa 2" without label, "Andere kassa" when neither is known.
QString netwerkBonKassaLabel(const NetwerkBon& bon);

} // namespace venquil
