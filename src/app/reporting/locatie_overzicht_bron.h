#pragma once

// The overview of all registers of the location for one period, from the source the device's LAN role
// gives: the main register computes it itself, an extra register asks its main register, and a device
// without a LAN role asks the portal. Only reads.

#include "core/use_cases/reporting/sales_report_period.h"
#include "core/use_cases/reports/locatie_overzicht.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <stdexcept>

namespace venquil {

struct PosShellDependencies;

enum class CloseoutBereik { dezeKassa, alleKassas };

// Where the overview comes from, as the location view names it.
enum class LocatieOverzichtBron { hoofdkassa, viaHoofdkassa, portal };

// A failed load; the message is one of the fixed Dutch texts.
class LocatieOverzichtLaadFout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LocatieOverzichtLaadInvoer {
    SalesReportPeriodPreset preset = SalesReportPeriodPreset::today;
    int dagStartUur = 0;
    QDateTime now; // invalid: the current local time
};

// The source this device would use now.
LocatieOverzichtBron locatieOverzichtBron(PosShellDependencies& dependencies);

// Throws LocatieOverzichtLaadFout ("Geen verbinding met de portal ingesteld op dit apparaat.", "De hoofdkassa
// gaf geen antwoord. Controleer of die aan staat.", "De portal gaf geen antwoord. Controleer de verbinding.",
// "Het overzicht kon niet worden berekend op deze hoofdkassa.") or LocatieOverzichtVormFout.
QCoro::Task<LocatieOverzicht> laadLocatieOverzicht(PosShellDependencies& dependencies,
                                                   LocatieOverzichtLaadInvoer invoer);

} // namespace venquil
