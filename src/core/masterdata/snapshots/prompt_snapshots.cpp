/*
 * Maps the stored rows of modifier links, prompt groups, prompt options and prompt links to JSON
 * objects with a fixed key order. Each mapper chooses per optional column between leaving the key
 * out and writing null. Where a row has no version column, the moments written here are what
 * masterdataSnapshotKey later derives the version from.
 */
#include "core/masterdata/snapshots/prompt_snapshots.h"

#include "core/database/schema/menu_prompt_tables.h"
#include "core/domain/catalogue/kanaal_prijs.h"
#include "core/masterdata/snapshots/masterdata_snapshot_writer.h"

namespace venquil {

Json modifierLinkSnapshot(const schema::ProductModifierLink& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    s["parentProductId"] = r.parentProductId;
    s["modifierProductId"] = r.modifierProductId;
    s["sortOrder"] = r.sortOrder;
    s["priceMode"] = r.priceMode;
    whenSet(s, "overridePriceCents", r.overridePriceCents);
    s["isDefault"] = r.isDefault;
    whenSet(s, "maxQuantity", r.maxQuantity);
    // A modifier link carries no "updatedAt" or "version". Its version therefore comes from the
    // edit moment handed to masterdataSnapshotKey, or from this value when none is given.
    moment(s, "createdAt", r.createdAt);
    return s;
}

Json promptGroupSnapshot(const schema::ProductPromptGroup& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    s["name"] = r.name;
    s["promptType"] = r.promptType;
    s["minChoices"] = r.minChoices;
    s["maxChoices"] = r.maxChoices;
    s["isRequired"] = r.isRequired;
    s["isActive"] = r.isActive;
    s["version"] = r.version;
    s["source"] = r.source;
    moment(s, "createdAt", r.createdAt);
    moment(s, "updatedAt", r.updatedAt);
    whenSet(s, "deletedAt", r.deletedAt);
    return s;
}

Json promptOptionSnapshot(const schema::ProductPromptOption& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    s["promptGroupId"] = r.promptGroupId;
    s["name"] = r.name;
    s["priceDeltaCents"] = r.priceDeltaCents;
    s["priceMode"] = r.priceMode;
    whenSet(s, "overridePriceCents", r.overridePriceCents);
    // Unlike the override price above, which drops out when unset, these two keys stay present as
    // null.
    always(s, "onlinePriceCents", r.onlinePriceCents);
    always(s, "kioskPriceCents", r.kioskPriceCents);
    s["sortOrder"] = r.sortOrder;
    s["isActive"] = r.isActive;
    moment(s, "createdAt", r.createdAt);
    // Left out for an option that was never updated; its version then rests on "createdAt". A
    // creation at 2025-03-01T09:30:00.000Z gives version 1740821400.
    whenSet(s, "updatedAt", r.updatedAt);
    whenSet(s, "deletedAt", r.deletedAt);
    whenSet(s, "linkedModifierProductId", r.linkedModifierProductId);
    return s;
}

Json promptLinkSnapshot(const schema::ProductPromptLink& r) {
    using namespace snapshot_writer;
    Json s = Json::object();
    s["id"] = r.id;
    s["tenantId"] = r.tenantId;
    s["productId"] = r.productId;
    s["promptGroupId"] = r.promptGroupId;
    s["sortOrder"] = r.sortOrder;
    moment(s, "createdAt", r.createdAt);
    whenSet(s, "updatedAt", r.updatedAt);
    // The stored text is first parsed and then listed, so the names written are the normalised
    // ones and not the raw column text. No list at all means no restriction, which the else branch
    // writes as null.
    const auto channels = kanalenNaarLijst(kanalenUitTekst(r.channels));
    if (channels) {
        Json names = Json::array();
        for (const auto& name : *channels)
            names.push_back(name);
        s["channels"] = std::move(names);
    } else {
        s["channels"] = nullptr;
    }
    always(s, "deletedAt", r.deletedAt);
    return s;
}

} // namespace venquil
