#pragma once

// The texts, rows and colour roles of the support page ("Ondersteuning"), as plain functions over the
// snapshot, the readiness report, the LAN diagnostics and the fiscal chain result. Colour roles are
// "success", "warning", "danger", "info" and "neutral".

#include "core/network/diagnostics/network_diagnostics.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/support/support_diagnostics.h"
#include "core/use_cases/fiscal/fiscal_chain_check.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace venquil {

// "on demand", "altijd toegestaan", "uit".
QString supportModeChipLabel(VenquilSupportMode mode);
// Segment order of the mode choice: onDemand, alwaysAllowed, disabled.
int supportModeIndex(VenquilSupportMode mode);
VenquilSupportMode supportModeAt(int index);

// [{text, role}]: readiness, mode, RustDesk installed and (only with failing checks) their count.
QVariantList supportStatusChips(const SupportReadinessReport& report,
                                const SupportDiagnosticsSnapshot& snapshot, VenquilSupportMode mode);
// [{text, ok}] in check order: "✓ " and the message for a passing check, "• " for a failing one, and "– "
// for a passing check that only tells something is unknown or negative (internet not tested or not
// reachable, RustDesk configuration or version unknown), so no tick stands before bad news; `ok` is true
// only for a tick.
QVariantList supportReadinessLines(const SupportReadinessReport& report,
                                   const SupportDiagnosticsSnapshot& snapshot);
// [{label, value}] of the "Diagnostiek" section.
QVariantList supportDiagnosticsRows(const SupportDiagnosticsSnapshot& snapshot,
                                    const std::optional<QDateTime>& lastSupport);
// [{label, value}] of "Netwerk (technisch)"; one "Status" row while nothing is loaded.
QVariantList supportNetworkRows(const std::optional<NetworkDiagnosticsSnapshot>& diagnostics);

// "05-03-2025 14:07" in local time.
QString ketenTijd(const QDateTime& time);
// The chain result card: {frameRole, icon ("leeg", "zegel", "waarschuwing"), heading, countLine,
// unchangedLine, findings [text], outbox {shown, role, bold, text}, breaksHeading, breaks [text]}.
QVariantMap ketenUitslagKaart(const FiscalKetenUitslag& result,
                              const std::optional<SyncOutboxSoortStand>& outbox);

} // namespace venquil
