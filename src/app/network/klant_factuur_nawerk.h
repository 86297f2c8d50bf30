#pragma once

// The main register's follow-up actions for the customers, invoices and invoice payments that other
// registers report: a customer goes to every register as a master-data change (through the distribution
// service the getter gives; none: skipped) and to the portal; an invoice goes to the portal with its
// customer and is mailed when the customer has an e-mail address; unsent payments go to the portal in one
// batch; a mail request goes through the portal. Without a portal (no customer API address) the portal
// parts do nothing and the mail action answers false.
//
// Every action starts its work on the event loop without being awaited; failures are logged. The
// customer and invoice actions read their rows again in a database job of their own first, so nothing is
// announced that the register database does not hold.

#include "core/use_cases/invoices/klant_factuur_op_hoofdkassa.h"

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <functional>
#include <optional>

namespace venquil {

class MasterdataDistributionService;
struct InvoiceEntry;
struct PosShellDependencies;

using Json = nlohmann::ordered_json;

// `dependencies` must outlive the actions.
KlantFactuurOpHoofdkassa::Nawerk
klantFactuurNawerk(PosShellDependencies& dependencies,
                   std::function<MasterdataDistributionService*()> distribution);

} // namespace venquil
