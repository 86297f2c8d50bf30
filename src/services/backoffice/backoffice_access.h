#pragma once

// What the back-office services share: the register's ids, the signed-in user and the permission every
// operation on customers and invoices needs, and how their commands are stamped.

#include "core/commands/command_metadata.h"
#include "core/commands/command_result.h"
#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/settings/permission_settings.h"
#include "core/settings/venquil_settings_sources.h"
#include "services/backoffice/hoofdkassa_factuur_route.h"

#include <QString>

#include <functional>

namespace venquil {

class CustomerArCloudPush;

// The signed-in back-office user with the permission flags of their role.
struct BackofficeUser {
    VenquilUserContext user = VenquilUserContext::signedOut();
    PermissionSettings permissions;
};

// The current user; an empty function counts as nobody signed in.
using BackofficeUserSource = std::function<BackofficeUser()>;

// What a back-office service is built over besides the database. The pointers must outlive the service.
struct BackofficeServiceContext {
    QString tenantId;
    QString locationId;
    QString deviceId;
    BackofficeUserSource signedInUser;
    HoofdkassaRoute hoofdkassaRoute;       // empty unless this is an extra register with a main register
    CustomerArCloudPush* portal = nullptr; // none without a customer API address
    const Clock* clock = &SystemClock::instance();
    IdSource* ids = &UuidIdSource::instance();
};

class BackofficeAccess {
public:
    static constexpr const char* kDeniedMessage = "Je hebt geen recht om klanten en facturen te beheren.";

    // Whether `user` may read and change customers and invoices (the settings permission).
    static bool mayManage(const BackofficeUser& user);
    // The refusal "<family>.permission_denied" with kDeniedMessage.
    static CommandError denied(const QString& codeFamily);
    // A new command id, this device, now in UTC, and the user's id (none when blank) and owner flag.
    static CommandMetadata metadataFor(const BackofficeServiceContext& context, const BackofficeUser& user);
    // The user of the context right now.
    static BackofficeUser currentUser(const BackofficeServiceContext& context);
};

} // namespace venquil
