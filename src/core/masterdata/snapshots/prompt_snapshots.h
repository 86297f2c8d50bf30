#pragma once

// Snapshots of condiments and prompts: "modifier_link", "prompt_group", "prompt_option" and "prompt_link".

#include <nlohmann/json_fwd.hpp>

namespace venquil {

using Json = nlohmann::ordered_json;

namespace schema {
struct ProductModifierLink;
struct ProductPromptGroup;
struct ProductPromptLink;
struct ProductPromptOption;
} // namespace schema

Json modifierLinkSnapshot(const schema::ProductModifierLink& row);
// A stored prompt group; its channel and record number are not carried, its source text is as stored.
Json promptGroupSnapshot(const schema::ProductPromptGroup& row);
// The channel prices are always written, null when the option has none, so that clearing one propagates.
Json promptOptionSnapshot(const schema::ProductPromptOption& row);
// "channels" lists the stored channels in the order pos, kiosk, webshop, or is null for every channel;
// "deletedAt" is always written, null when the link is not deleted.
Json promptLinkSnapshot(const schema::ProductPromptLink& row);

} // namespace venquil
