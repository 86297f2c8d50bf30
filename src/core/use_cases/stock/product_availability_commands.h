#pragma once

// Reporting one product's availability at the register's location, and putting every product of the location
// back in stock. Both write through the availability store (in practice the stock link, which relays the
// change on an extra register) and append one audit event; neither talks to the portal.

#include "core/commands/runtime_command_executor.h"
#include "core/domain/catalogue/product_availability.h"
#include "core/runtime/id_source.h"

#include <QString>

#include <optional>

namespace venquil {

class AuditRepository;
class ProductAvailabilityRepository;

struct ReportProductAvailabilityCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    QString productId;
    ProductAvailabilityStatus status = ProductAvailabilityStatus::inStock;
    std::optional<qint64> remainingCount; // only meaningful with low
    std::optional<QString> actorName;
};

struct ResetProductAvailabilityCommand {
    CommandMetadata metadata;
    QString tenantId;
    QString locationId;
    std::optional<QString> actorName;
};

// Refuses a blank location or product and, for low, a given count below 1 or above 99999; otherwise stores
// the status and appends "product_availability.reported". Succeeds with the entry as the store returns it.
class ReportProductAvailabilityCommandExecutor final
    : public RuntimeCommandExecutor<ReportProductAvailabilityCommand, ProductAvailabilityEntry> {
public:
    ReportProductAvailabilityCommandExecutor(ProductAvailabilityRepository& availability,
                                             AuditRepository& audit, IdSource& ids = UuidIdSource::instance())
        : _availability(availability), _audit(audit), _ids(ids) {}
    CommandResult<ProductAvailabilityEntry> execute(const ReportProductAvailabilityCommand& command) override;

private:
    ProductAvailabilityRepository& _availability;
    AuditRepository& _audit;
    IdSource& _ids;
};

// Refuses a blank location; otherwise removes every availability row of the location and appends
// "product_availability.reset". Succeeds with the number of products put back in stock.
class ResetProductAvailabilityCommandExecutor final
    : public RuntimeCommandExecutor<ResetProductAvailabilityCommand, int> {
public:
    ResetProductAvailabilityCommandExecutor(ProductAvailabilityRepository& availability,
                                            AuditRepository& audit, IdSource& ids = UuidIdSource::instance())
        : _availability(availability), _audit(audit), _ids(ids) {}
    CommandResult<int> execute(const ResetProductAvailabilityCommand& command) override;

private:
    ProductAvailabilityRepository& _availability;
    AuditRepository& _audit;
    IdSource& _ids;
};

} // namespace venquil
