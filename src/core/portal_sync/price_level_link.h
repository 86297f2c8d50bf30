#pragma once

// Linking the register's price levels to the portal's price lists: which level prices still carry a
// register key, the link request body, the reading of the portal's answer and the re-keying of the level
// prices to the portal's ids. Synchronous; the database functions run inside a database job.

#include "core/database/schema/catalogue_tables.h"
#include "core/json/qt_json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class AppDatabase;

// One price list as the portal and the register's configuration describe it.
struct PortalPriceList {
    QString id;
    QString name;
    qint64 sortOrder = 0;
    bool operator==(const PortalPriceList&) const = default;
};

// The portal's lists of a JSON array: objects only, "id" and "name" the empty text when not a text, the
// whole part of a numeric "sortOrder" (else 0); lists with an empty id are dropped.
std::vector<PortalPriceList> parsePortalPriceLists(const Json& array);

// The active, not deleted, non-default price rows that are level prices (a price list id, or none with
// price type "member") whose price list id is none or a register key (not a portal id).
std::vector<schema::ProductPrice> lokalePrijsniveauPrijzen(AppDatabase& database);

// The row's register key: its price list id, or "member" without one.
QString kassaIdVan(const schema::ProductPrice& price);

// {"lists":[{"kassaId","name","isDefault"}...], "prices":[{"productId","kassaId","priceCents"}...]}; "prices"
// only when there is at least one.
Json priceLevelLinkBody(const std::vector<PortalPriceList>& lists, const std::optional<QString>& defaultId,
                        const std::vector<schema::ProductPrice>& prices);

// The portal's answer to a link (read only when it is an object with "ok" true).
struct PriceLevelLinkAnswer {
    bool ok = false;
    bool renamesApplied = true; // false only for exactly false
    std::vector<std::pair<QString, QString>> portalIdByKassaId;
    std::vector<PortalPriceList> priceLists;
    std::optional<QString> defaultPriceListId;
};
PriceLevelLinkAnswer parsePriceLevelLinkAnswer(const Json& body);

// In one transaction: every row whose register key the answer maps becomes the row "<product id>-pl-<portal
// id>" (an existing one overwritten) with that price list, price type "custom", version + 1, source
// "local" and `now`; the old row is deleted when its id differs. Returns the number of rows re-keyed.
int rekeyLevelPrices(AppDatabase& database, const std::vector<schema::ProductPrice>& rows,
                     const std::vector<std::pair<QString, QString>>& portalIdByKassaId, const QDateTime& now);

} // namespace venquil
