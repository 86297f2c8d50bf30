/*
 * Merges pulled prompt groups, options and links into the local tables, and replaces the modifier
 * links as a whole, each section in one transaction. Prompt ids are first translated, because the
 * register may hold a portal row under a prefixed id. The id sets used for that are read once,
 * before the first write, and stay the same for the run. Groups, options and links are written in
 * that order and deletions are applied last, through the same translation, so an id is matched to
 * the same local row in both steps.
 */
#include "core/portal_sync/pulled_prompt_sections.h"

#include "core/database/app_database.h"
#include "core/database/schema/menu_prompt_tables.h"
#include "core/domain/catalogue/kanaal_prijs.h"
#include "core/portal_sync/pulled_section_writing.h"
#include "core/repositories/catalogue/product_prompt_link_repository.h"

#include <nlohmann/json.hpp>

#include <map>

namespace venquil {

namespace pulled_prompts_detail {

// One prefix for each table: the portal's group "12" may be held here as "ppg-12", an option "12"
// as "ppo-12" and a link "12" as "ppl-12".
const QString kGroupPrefix = QStringLiteral("ppg-");
const QString kOptionPrefix = QStringLiteral("ppo-");
const QString kLinkPrefix = QStringLiteral("ppl-");

// The select has no filter, so ids of soft-deleted rows are in the set too. A deleted "ppg-12"
// therefore still claims the portal id "12", and a group sent again lands on its old row.
template <typename Row> std::set<QString> idsOf(sql::Connection& connection, const db::Table<Row>& table) {
    std::set<QString> ids;
    for (const Row& row : table.select(connection))
        ids.insert(row.id);
    return ids;
}

// The deleted ids of an export, each through `map`; absent: none.
template <typename Map> QStringList deletedIds(const Json& exportBody, const char* key, Map map) {
    QStringList ids;
    const auto found = exportBody.find(key);
    if (found == exportBody.end())
        return ids;
    for (const QString& id : idLijst(*found))
        ids << map(id);
    return ids;
}

} // namespace pulled_prompts_detail

using namespace pulled_prompts_detail;

// The order of the tests decides. If the register holds both "12" and "ppg-12", the portal's "12"
// means "12". If it holds only "ppg-12", the result is "ppg-12". If it holds neither, "12" stays
// and becomes the id of a new row. An id that already starts with the prefix is returned at once,
// so the prefix is not added twice.
QString kassaId(const std::set<QString>& localIds, const QString& prefix, const QString& portalId) {
    if (localIds.count(portalId) || portalId.startsWith(prefix))
        return portalId;
    const QString prefixed = prefix + portalId;
    return localIds.count(prefixed) ? prefixed : portalId;
}

void applyPulledPrompts(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::ProductPromptGroup;
    using schema::ProductPromptLink;
    using schema::ProductPromptOption;
    auto& connection = database.connection();
    const QString section = QStringLiteral("prompts");
    const auto& groups = schema::productPromptGroupsTable();
    const auto& options = schema::productPromptOptionsTable();
    const auto& links = schema::productPromptLinksTable();
    connection.transaction([&] {
        // The local ids as they were before this run, deleted rows included.
        const std::set<QString> groupIds = idsOf(connection, groups);
        const std::set<QString> optionIds = idsOf(connection, options);
        // Links need two views: linkIds has the deleted ones as well, so a returning id finds its
        // row, while the map has only live links, since only those can clash on product and group.
        std::set<QString> linkIds;
        std::map<QString, QString> liveLinkByProductAndGroup;
        for (const ProductPromptLink& link : links.select(connection)) {
            linkIds.insert(link.id);
            // If two live links share a product and group, the one read last holds the key.
            if (!link.deletedAt)
                liveLinkByProductAndGroup[link.productId + QLatin1Char('|') + link.promptGroupId] = link.id;
        }
        // These lambdas refer to the sets as read above, and rows written below are not added. A
        // group "12" that is new in this run is stored as "12", and an option or link naming group
        // "12" resolves to "12" as well, so they still meet.
        const auto groepId = [&](const QString& id) { return kassaId(groupIds, kGroupPrefix, id); };
        const auto optieId = [&](const QString& id) { return kassaId(optionIds, kOptionPrefix, id); };
        // Gives the same answers as kassaId with kLinkPrefix, written out over linkIds.
        const auto linkId = [&](const QString& id) {
            if (!linkIds.count(id) && !id.startsWith(kLinkPrefix) && linkIds.count(kLinkPrefix + id))
                return kLinkPrefix + id;
            return id;
        };

        for (const PulledRow& row : pulledRows(section, exportBody, "promptGroups")) {
            const QString id = groepId(row.text("id"));
            schema::ProductPromptGroupsCompanion values;
            values.set(&ProductPromptGroup::id, id)
                .set(&ProductPromptGroup::tenantId, row.text("tenantId", QString()))
                .set(&ProductPromptGroup::name, row.text("name"))
                .set(&ProductPromptGroup::promptType, row.text("promptType", QStringLiteral("single_choice")))
                .set(&ProductPromptGroup::minChoices, row.integer("minChoices", 0))
                .set(&ProductPromptGroup::maxChoices, row.integer("maxChoices", 1))
                .set(&ProductPromptGroup::isRequired, row.boolean("isRequired", false))
                .set(&ProductPromptGroup::isActive, row.boolean("isActive", true))
                .set(&ProductPromptGroup::recordNr, row.integer("recordNr", 0))
                .set(&ProductPromptGroup::source, portal_pull::kCloudSource)
                .set(&ProductPromptGroup::updatedAt, run.now);
            // Version and creation time are not set in `values`. Their members are handed over,
            // which leaves both to writePulledRow.
            portal_pull::writePulledRow(connection, groups, values, id, &ProductPromptGroup::version,
                                        &ProductPromptGroup::createdAt, run.now);
        }

        for (const PulledRow& row : pulledRows(section, exportBody, "promptOptions")) {
            const QString id = optieId(row.text("id"));
            // The price goes into two columns: 250 is stored as 250 in both, while no price gives
            // none in overridePriceCents and 0 in priceDeltaCents.
            const std::optional<qint64> override = row.integerOrNull("overridePriceCents");
            schema::ProductPromptOptionsCompanion values;
            values.set(&ProductPromptOption::id, id)
                .set(&ProductPromptOption::tenantId, row.text("tenantId", QString()))
                .set(&ProductPromptOption::promptGroupId, groepId(row.text("promptGroupId")))
                .set(&ProductPromptOption::name, row.text("name"))
                .set(&ProductPromptOption::priceMode, row.text("priceMode", QStringLiteral("override_price")))
                .set(&ProductPromptOption::overridePriceCents, override)
                .set(&ProductPromptOption::priceDeltaCents, override.value_or(0))
                .set(&ProductPromptOption::linkedModifierProductId, row.textOrNull("linkedModifierProductId"))
                .set(&ProductPromptOption::sortOrder, row.integer("sortOrder", 0))
                .set(&ProductPromptOption::isActive, row.boolean("isActive", true))
                .set(&ProductPromptOption::updatedAt, std::optional<QDateTime>(run.now));
            // The channel prices are written only when the object holds their key.
            if (row.json().contains("onlinePriceCents"))
                values.set(&ProductPromptOption::onlinePriceCents, row.integerOrNull("onlinePriceCents"));
            // A key that is there without a price stores none, whereas a missing key leaves the
            // column out of `values`, so the stored price stays.
            if (row.json().contains("kioskPriceCents"))
                values.set(&ProductPromptOption::kioskPriceCents, row.integerOrNull("kioskPriceCents"));
            // The nullptr stands where groups pass their version member; options are written
            // without one, and so are the links below.
            portal_pull::writePulledRow(connection, options, values, id, nullptr,
                                        &ProductPromptOption::createdAt, run.now);
        }

        for (const PulledRow& row : pulledRows(section, exportBody, "promptLinks")) {
            const QString productId = row.text("productId");
            // Translated before the lookup below, because the map is keyed by local group ids: the
            // portal's "12" has to become "ppg-12" to match.
            const QString groupId = groepId(row.text("promptGroupId"));
            QString id = linkId(row.text("id"));
            // Only an id the register does not hold can be redirected; a known link keeps its own
            // id. For example, when "ppl-7" is the live link for a product and group and the
            // portal sends the same pair as the unknown "9", the values are written to "ppl-7" and
            // no row "9" is made.
            if (!linkIds.count(id)) {
                // A second link for a product and group that have a live one would ask the question twice.
                const auto live = liveLinkByProductAndGroup.find(productId + QLatin1Char('|') + groupId);
                if (live != liveLinkByProductAndGroup.end())
                    id = live->second;
            }
            schema::ProductPromptLinksCompanion values;
            values.set(&ProductPromptLink::id, id)
                .set(&ProductPromptLink::tenantId, row.text("tenantId", QString()))
                .set(&ProductPromptLink::productId, productId)
                .set(&ProductPromptLink::promptGroupId, groupId)
                .set(&ProductPromptLink::sortOrder, row.integer("sortOrder", 0))
                .set(&ProductPromptLink::updatedAt, std::optional<QDateTime>(run.now));
            // Present: the channels found in a list (none found, or no list: every channel); absent: kept.
            if (row.json().contains("channels"))
                values.set(&ProductPromptLink::channels,
                           kanalenNaarTekst(kanalenUitLijst(row.json().at("channels"))));
            portal_pull::writePulledRow(connection, links, values, id, nullptr, &ProductPromptLink::createdAt,
                                        run.now);
        }

        portal_pull::markPulledRowsDeleted(
            connection, groups, deletedIds(exportBody, "deletedPromptGroupIds", groepId),
            {&ProductPromptGroup::isActive, &ProductPromptGroup::source, &ProductPromptGroup::deletedAt,
             &ProductPromptGroup::updatedAt, &ProductPromptGroup::version},
            run.now);
        // The mark is written here for options, setting only the inactive flag and the two times;
        // unlike the groups above, no source or version is touched.
        for (const QString& id : deletedIds(exportBody, "deletedPromptOptionIds", optieId)) {
            schema::ProductPromptOptionsCompanion mark;
            mark.set(&ProductPromptOption::isActive, false)
                .set(&ProductPromptOption::deletedAt, std::optional<QDateTime>(run.now))
                .set(&ProductPromptOption::updatedAt, std::optional<QDateTime>(run.now));
            // The condition on "deleted_at" keeps the time of the first deletion: an id that the
            // portal lists again in a later export matches no row and changes nothing.
            options.update(connection, mark, "\"id\" = ? AND \"deleted_at\" IS NULL", id);
        }
        ProductPromptLinkRepository promptLinks(database);
        for (const QString& id : deletedIds(exportBody, "deletedPromptLinkIds", linkId))
            promptLinks.deleteById(id);
    });
}

// Empties the table and fills it again from the export, so a link that is not sent is gone
// afterwards. Both halves share one transaction: a row that fails brings the former links back.
// Ids are taken as sent, without the prefix lookup used for prompts.
void applyPulledModifierLinks(const Json& exportBody, const PortalPullRun& run, AppDatabase& database) {
    using schema::ProductModifierLink;
    auto& connection = database.connection();
    const auto& table = schema::productModifierLinksTable();
    connection.transaction([&] {
        // Has to be filled before the delete below, which removes the only place where the
        // creation times are kept.
        std::map<QString, QDateTime> createdAt;
        for (const ProductModifierLink& link : table.select(connection))
            createdAt.emplace(link.id, link.createdAt);
        // The empty condition matches every row of the table.
        table.deleteWhere(connection, {});
        for (const PulledRow& row :
             pulledRows(QStringLiteral("modifier_links"), exportBody, "modifierLinks")) {
            const QString id = row.text("id");
            // A link that was there before gets its old creation time back; a new one gets the
            // time of this run.
            const auto kept = createdAt.find(id);
            schema::ProductModifierLinksCompanion values;
            values.set(&ProductModifierLink::id, id)
                .set(&ProductModifierLink::tenantId, row.text("tenantId", QString()))
                .set(&ProductModifierLink::parentProductId, row.text("parentProductId"))
                .set(&ProductModifierLink::modifierProductId, row.text("modifierProductId"))
                .set(&ProductModifierLink::sortOrder, row.integer("sortOrder", 0))
                .set(&ProductModifierLink::priceMode, row.text("priceMode", QStringLiteral("product_price")))
                .set(&ProductModifierLink::overridePriceCents, row.integerOrNull("overridePriceCents"))
                .set(&ProductModifierLink::isDefault, row.boolean("isDefault", false))
                .set(&ProductModifierLink::maxQuantity, row.integerOrNull("maxQuantity"))
                .set(&ProductModifierLink::createdAt, kept == createdAt.end() ? run.now : kept->second);
            table.upsert(connection, values);
        }
    });
}

} // namespace venquil
