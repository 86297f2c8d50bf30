/*
 * Builds one patch from the values read back at start-up and lays it over the current location
 * settings through copyWith. Both inputs are const and stay as they were; the caller gets the
 * merged patch as a new value.
 */
#include "core/settings/presentation_modes_merge.h"

namespace venquil {

SystemLocationSettingsPatch mergePersistedPresentationModes(const SystemLocationSettingsPatch& current,
                                                            const PersistedPresentationModes& persisted) {
    // Each assignment hands over an optional, so an absent value stays absent in this patch
    // instead of turning into a default. A field added to PersistedPresentationModes needs its own
    // line here, or its stored value never reaches the merged settings.
    SystemLocationSettingsPatch changes;
    changes.posLoginMode = persisted.posLoginMode;
    changes.posProductScreenCategoryMode = persisted.posProductScreenCategoryMode;
    changes.posProductTileVisualMode = persisted.posProductTileVisualMode;
    changes.posTableViewMode = persisted.posTableViewMode;
    changes.posTableTileFields = persisted.posTableTileFields;
    changes.dagStartUur = persisted.persistedDagStartUur;
    changes.orderNumberStartValue = persisted.persistedOrderNumberStartValue;
    changes.buzzerMode = persisted.buzzerMode;
    changes.buzzerInputMode = persisted.buzzerInputMode;
    changes.buzzerRoleKeys = persisted.buzzerRoleKeys;
    changes.tafelNaamVragen = persisted.tafelNaamVragen;
    changes.printerRoutingMode = persisted.printerRoutingMode;
    changes.kasbeheerModus = persisted.persistedKasbeheerModus;
    changes.kpTopMarginLines = persisted.kpTopMarginLines;
    changes.orderTicketArticleStyle = persisted.orderTicketArticleStyle;
    changes.orderTicketHighlightStyle = persisted.orderTicketHighlightStyle;
    changes.werkbonToonPrijzen = persisted.persistedWerkbonToonPrijzen;
    return current.copyWith(changes);
}

} // namespace venquil
