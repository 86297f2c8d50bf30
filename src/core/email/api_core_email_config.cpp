/*
 * Fills the e-mail configuration from the build-time addresses, turning "none configured" into
 * empty text.
 */
#include "core/email/api_core_email_config.h"

#include "core/environment/venquil_environment.h"

namespace venquil {

ApiCoreEmailConfig ApiCoreEmailConfig::fromEnvironment() {
    return ApiCoreEmailConfig{VenquilEnvironment::tryResolveCustomerApiBaseUrl().value_or(QString())};
}

} // namespace venquil
