#pragma once

// The bodies the register pushes to the portal for its catalogue sections: articles, modifier links,
// screen categories with their grids, and prompts, as the JSON text sent. Each is a pure read of the
// register database, to be called inside one job, reading every table it needs once and writing the text
// in one pass; keys stand in the order the portal expects.

#include <QByteArray>

namespace venquil {

class AppDatabase;

// {"items": [...]}: one item per product that is not deleted, with its default price, tax rate, revenue
// group name, print routing and price-list prices.
QByteArray pushedArticlesBody(AppDatabase& database);
// {"items": [...]} of every modifier link.
QByteArray pushedModifierLinksBody(AppDatabase& database);
// {"categories", "links", "gridLayouts"}: every screen category and product link, and the active grids
// with their slots.
QByteArray pushedScreenCategoriesBody(AppDatabase& database);
// {"promptGroups", "promptOptions", "promptLinks", "deletedPromptLinkIds"}.
QByteArray pushedPromptsBody(AppDatabase& database);

} // namespace venquil
