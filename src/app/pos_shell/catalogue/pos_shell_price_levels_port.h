#pragma once

// The sales screen's price-level holders as the portal sync sees them: the lists configuration and the
// active price list. Holders that are gone give no lists and take no changes.

#include "services/portal_sync/portal_price_levels_port.h"

#include <QPointer>

namespace venquil {

class PosPriceContextNotifier;
class PosPriceLevelsConfigNotifier;

class PosShellPriceLevelsPort final : public PortalPriceLevelsPort {
public:
    PosShellPriceLevelsPort(PosPriceContextNotifier& priceContext, PosPriceLevelsConfigNotifier& priceLevels);

    std::vector<PortalPriceList> lists() const override;
    std::optional<PortalPriceList> defaultList() const override;
    void setFromSync(const std::optional<QString>& defaultPriceListId,
                     const std::vector<PortalPriceList>& lists) override;
    std::optional<QString> activePriceListId() const override;
    void resetToDefault() override;

private:
    QPointer<PosPriceContextNotifier> _priceContext;
    QPointer<PosPriceLevelsConfigNotifier> _priceLevels;
};

} // namespace venquil
