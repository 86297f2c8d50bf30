/*
 * Merges settings sources and supplies their starting values. Location values begin with every key
 * absent, and later patches are laid over them with copyWith, where the most recent present value
 * wins. Absence is kept through the merge so that readers can still apply their own defaults.
 */
#include "core/settings/venquil_settings_sources.h"

#include "core/domain/record_copy.h"

namespace venquil {

DeviceSettingsPatch DeviceSettingsPatch::copyWith(const QString& deviceType) const {
    DeviceSettingsPatch copy = *this;
    copy.deviceType = deviceType;
    return copy;
}

SystemLocationSettingsPatch
SystemLocationSettingsPatch::copyWith(const SystemLocationSettingsPatch& changes) const {
    SystemLocationSettingsPatch copy = *this;
    // The fields are merged one by one, so a field added to the struct also needs a line here, or
    // its changes are silently lost.
    replaceIfGiven(copy.posLoginMode, changes.posLoginMode);
    replaceIfGiven(copy.posProductScreenCategoryMode, changes.posProductScreenCategoryMode);
    replaceIfGiven(copy.posProductTileVisualMode, changes.posProductTileVisualMode);
    replaceIfGiven(copy.posTableViewMode, changes.posTableViewMode);
    // A present but empty list replaces the old one too, as it means "show no lines" and not "not
    // set".
    replaceIfGiven(copy.posTableTileFields, changes.posTableTileFields);
    replaceIfGiven(copy.dagStartUur, changes.dagStartUur);
    replaceIfGiven(copy.orderNumberStartValue, changes.orderNumberStartValue);
    replaceIfGiven(copy.buzzerMode, changes.buzzerMode);
    replaceIfGiven(copy.buzzerInputMode, changes.buzzerInputMode);
    replaceIfGiven(copy.buzzerRoleKeys, changes.buzzerRoleKeys);
    replaceIfGiven(copy.tafelNaamVragen, changes.tafelNaamVragen);
    replaceIfGiven(copy.printerRoutingMode, changes.printerRoutingMode);
    replaceIfGiven(copy.kasbeheerModus, changes.kasbeheerModus);
    replaceIfGiven(copy.kpTopMarginLines, changes.kpTopMarginLines);
    replaceIfGiven(copy.orderTicketArticleStyle, changes.orderTicketArticleStyle);
    replaceIfGiven(copy.orderTicketHighlightStyle, changes.orderTicketHighlightStyle);
    replaceIfGiven(copy.werkbonToonPrijzen, changes.werkbonToonPrijzen);
    return copy;
}

SystemLocationSettingsPatch defaultSystemLocationSettingsPatchFromEnvironment() {
    return {};
}

VenquilUserContext VenquilUserContext::signedOut() {
    // The member initialisers supply these values, so changing a default there changes the
    // signed-out user as well.
    return {};
}

} // namespace venquil
