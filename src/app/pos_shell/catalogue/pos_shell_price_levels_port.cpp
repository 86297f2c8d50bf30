/*
 * Passes price list calls from the portal sync on to two sales screen objects, converting between
 * the two list types field by field. Lists and their default go through the configuration, the
 * active list and the reset through the price context. Both are held by QPointer, so every call
 * first checks that its object still exists.
 */
#include "app/pos_shell/catalogue/pos_shell_price_levels_port.h"

#include "app/pos_shell/catalogue/pos_price_context_notifier.h"
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"

namespace venquil {

// Takes references, so both objects must exist at this point; the port does not own them.
PosShellPriceLevelsPort::PosShellPriceLevelsPort(PosPriceContextNotifier& priceContext,
                                                 PosPriceLevelsConfigNotifier& priceLevels)
    : _priceContext(&priceContext), _priceLevels(&priceLevels) {}

std::vector<PortalPriceList> PosShellPriceLevelsPort::lists() const {
    std::vector<PortalPriceList> lists;
    if (!_priceLevels)
        return lists;
    for (const PosPriceLevelConfig& level : _priceLevels->state().lists)
        lists.push_back(PortalPriceList{level.id, level.name, level.sortOrder});
    return lists;
}

// None means either that the configuration is gone or that it has no lists.
std::optional<PortalPriceList> PosShellPriceLevelsPort::defaultList() const {
    if (!_priceLevels)
        return std::nullopt;
    const std::optional<PosPriceLevelConfig> level = _priceLevels->state().defaultList();
    if (!level)
        return std::nullopt;
    return PortalPriceList{level->id, level->name, level->sortOrder};
}

void PosShellPriceLevelsPort::setFromSync(const std::optional<QString>& defaultPriceListId,
                                          const std::vector<PortalPriceList>& lists) {
    if (!_priceLevels)
        return;
    QList<PosPriceLevelConfig> levels;
    for (const PortalPriceList& list : lists)
        levels.push_back(PosPriceLevelConfig{list.id, list.name, list.sortOrder});
    _priceLevels->setFromSync(defaultPriceListId, levels);
}

// None can also mean that the price context is gone, not only that no list is active.
std::optional<QString> PosShellPriceLevelsPort::activePriceListId() const {
    return _priceContext ? _priceContext->activePriceListId() : std::nullopt;
}

void PosShellPriceLevelsPort::resetToDefault() {
    if (_priceContext)
        _priceContext->resetToDefault();
}

} // namespace venquil
