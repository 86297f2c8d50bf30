#pragma once

// Writing the pulled prompts (groups, options, links) and modifier links into the register database. Each
// writer runs inside a job, in one transaction: a row that cannot be read rolls the whole section back and
// raises PulledRowError. No changelog entry is written.

#include "core/json/qt_json.h"
#include "core/portal_sync/pulled_row.h"

#include <set>

namespace venquil {

class AppDatabase;

// The local id for a portal id: the portal id when the register holds it or it carries the prefix already;
// else the prefixed id when the register holds that; else the portal id.
QString kassaId(const std::set<QString>& localIds, const QString& prefix, const QString& portalId);

// "promptGroups", "promptOptions" and "promptLinks" merged into the local rows (ids matched to local rows
// with the prefixes "ppg-", "ppo-", "ppl-"; a link for a product and group that already have a live link
// takes that link's id), then "deletedPromptGroupIds", "deletedPromptOptionIds" and "deletedPromptLinkIds"
// marked deleted.
void applyPulledPrompts(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);

// "modifierLinks" replace every local modifier link; a link sent again keeps its creation time.
void applyPulledModifierLinks(const Json& exportBody, const PortalPullRun& run, AppDatabase& database);

} // namespace venquil
