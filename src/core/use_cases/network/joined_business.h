#pragma once

// The business and location a fresh register takes from the main register it pairs with, so that it works
// under the same ids (and names) as a register coupled to that business through the portal would. A
// register that already traded under its own business keeps it and cannot join another one.

#include <QString>

#include <optional>

namespace venquil {

class AppDatabase;

struct JoinedBusiness {
    QString tenantId;
    QString locationId;
    std::optional<QString> companyName;
    std::optional<QString> locationName;
    bool operator==(const JoinedBusiness&) const = default;
};

// The refusal for a register with trade of its own that pairs with a main register of another business.
inline constexpr const char* kRegisterOfAnotherBusinessText =
    "Deze kassa hoort bij een andere zaak en kan niet worden gekoppeld.";

// Whether the register holds sales, orders, drawer movements or fiscal journal entries of its own. Runs on
// the database worker.
bool registerHasOwnTrade(AppDatabase& database);

} // namespace venquil
