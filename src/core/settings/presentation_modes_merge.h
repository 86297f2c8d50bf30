#pragma once

#include "core/settings/venquil_settings_sources.h"

namespace venquil {

// Location values read back from the stored presentation preferences at start-up; absent means "not stored".
struct PersistedPresentationModes {
    std::optional<VenquilPosLoginMode> posLoginMode; // kept on the device, in pos_local_kv
    std::optional<VenquilPosProductScreenCategoryMode> posProductScreenCategoryMode;
    std::optional<VenquilPosProductTileVisualMode> posProductTileVisualMode;
    std::optional<VenquilPosTableViewMode> posTableViewMode;
    std::optional<std::vector<PosTableTileField>> posTableTileFields;
    std::optional<int> persistedDagStartUur;
    std::optional<qint64> persistedOrderNumberStartValue;
    std::optional<VenquilBuzzerMode> buzzerMode;
    std::optional<VenquilBuzzerInputMode> buzzerInputMode;
    std::optional<QStringList> buzzerRoleKeys;
    std::optional<bool> tafelNaamVragen;
    std::optional<QString> printerRoutingMode;
    std::optional<VenquilKasbeheerModus> persistedKasbeheerModus;
    std::optional<int> kpTopMarginLines;
    std::optional<QString> orderTicketArticleStyle;
    std::optional<QString> orderTicketHighlightStyle;
    std::optional<bool> persistedWerkbonToonPrijzen;
};

// Every persisted value that is present replaces the current one.
SystemLocationSettingsPatch mergePersistedPresentationModes(const SystemLocationSettingsPatch& current,
                                                            const PersistedPresentationModes& persisted);

} // namespace venquil
