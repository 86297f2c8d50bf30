/*
 * Turns the figures of a period into a stored, audited and printable X or Z report. Both executors
 * build one JSON payload from the sales snapshot, the parked orders and the entity names, hash it,
 * and pass it to a shared helper that writes the records and queues the print. execute() leaves
 * the print document id in the executor and onCommitted() publishes and clears it, so the two must
 * run in that order on the same object. The Z path adds checks that can refuse the command before
 * anything is written, an optional cash drawer close, an outbox event and the restart of the
 * receipt numbering.
 */
#include "core/use_cases/report_commands/report_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/database/app_database.h"
#include "core/diagnostics/pilot_diag.h"
#include "core/printing/print_request_publisher.h"
#include "core/repositories/device/local_pos_presentation_prefs_repository.h"
#include "core/repositories/device/local_receipt_config_repository.h"
#include "core/repositories/journals/report_journal_repository.h"
#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"
#include "core/use_cases/reporting/parked_orders_report_summary.h"
#include "core/use_cases/reporting/pos_report_plain_text.h"
#include "core/use_cases/reporting/report_print.h"
#include "core/use_cases/reporting/sales_dashboard_query.h"
#include "core/use_cases/reporting/sales_report_payload.h"
#include "core/use_cases/sales/orders/order_totals_calculator.h"

namespace venquil {

namespace report_commands_detail {

const QString kXFooter = QStringLiteral("Tussentijds rapport - geen afsluiting");

// Starts from an explicit array, so an empty list ends up in the payload as [] and not as null.
Json stringArray(const QStringList& lines) {
    Json array = Json::array();
    for (const QString& line : lines)
        array.push_back(line);
    return array;
}

CommandResult<QString> refuse(const char* code, const char* message) {
    return CommandResult<QString>::failure(
        CommandError{QString::fromLatin1(code), QString::fromUtf8(message)});
}

// The figures, the parked orders and the entity names: the payload both reports start from.
Json basePayload(AppDatabase& database, ReceiptConfigRepository* receiptConfig,
                 const CommandMetadata& metadata, const QString& tenantId, const QString& locationId,
                 const QDateTime& start, const QDateTime& end, bool cashManagement,
                 const std::optional<QString>& boekTenantId, const std::optional<QString>& boekLocationId,
                 const std::optional<QString>& locationName) {
    // The same bounds, tenant and location feed the snapshot for X and Z, so both reports count a
    // period in the same way. The creation time goes into the payload as UTC.
    SalesDashboardLoadInput input;
    input.boekLocationId = boekLocationId;
    input.boekTenantId = boekTenantId;
    input.bounds = {start, end};
    input.cashDrawerManagementEnabled = cashManagement;
    input.deviceId = metadata.sourceDeviceId;
    input.locationId = locationId;
    input.tenantId = tenantId;
    const SalesDashboardSnapshot snapshot = SalesDashboardQuery(database).load(input);
    Json payload = SalesReportPayloadMapper::build(reportTimeText(metadata.createdAt.toUTC()), snapshot);
    mergeParkedOrdersReportSection(database, locationId, payload, tenantId);
    mergeReportEntityNames(database, receiptConfig, locationName, locationId, payload, tenantId);
    return payload;
}

// Writes the journal row, the audit event and the fiscal entry of a report, and queues its print.
// Returns the print document id.
QString journalAndQueue(ReportCommandStores& stores, const CommandMetadata& metadata, const QString& tenantId,
                        const QString& locationId, const QDateTime& start, const QDateTime& end,
                        const QString& reportType, const QString& reportId, Json payload, const QString& hash,
                        const QString& periodKey, const QString& footer, const QString& title, bool isZ) {
    // The hash reaches this helper already computed and is printed in the text, so the text cannot
    // be part of what was hashed. To check a stored payload against its hash, "plainText" must be
    // taken out first.
    const QString plainText = PosReportPlainTextBuilder::build(footer, payload, reportId, title, isZ, hash);
    payload["plainText"] = plainText;
    // The journal keeps the payload including the plain text, next to the hash and the period key
    // that hasZForPeriod() is later asked about.
    stores.reportJournal.append({reportId, tenantId, locationId, reportType, start, end, periodKey,
                                 jsonText(payload), hash, metadata.createdAt});

    Json audit = {{"entityType", "report"},
                  {"entityId", reportId},
                  {"tenantId", tenantId},
                  {"locationId", locationId},
                  {"payloadHash", hash}};
    // The audit event carries the period key for a Z only; the fiscal entry below records it as
    // "periode" for both report types.
    if (isZ)
        audit["periodKey"] = periodKey;
    stores.audit.append({stores.ids.newId(),
                         isZ ? QStringLiteral("report.z.generated") : QStringLiteral("report.x.generated"),
                         metadata.createdAt, std::nullopt, audit});
    stores.fiscalJournal.appendEventEntry(
        metadata.actorUserId, metadata.createdAt, metadata.sourceDeviceId,
        isZ ? QStringLiteral("report_z_generated") : QStringLiteral("report_x_generated"), locationId,
        Json{{"rapportId", reportId}, {"rapportHash", hash}, {"periode", periodKey}}, reportId, tenantId);
    // The text goes to the print queue as an argument of its own, so it is removed from the
    // payload that travels with it. This must stay after the journal append, which needs the text
    // inside.
    payload.erase("plainText");
    return enqueuePosReportPrint(metadata.createdAt, plainText, stores.database, stores.ids, reportId,
                                 payload, reportType);
}

// Clearing the id after emitting means a second call without a new report publishes nothing. An
// empty id, as after a refused Z, is skipped.
void publish(PrintRequestPublisher& publisher, std::optional<QString>& documentId) {
    if (documentId)
        publisher.emitPrintRequested(*documentId, false);
    documentId.reset();
}

} // namespace report_commands_detail

using namespace report_commands_detail;

QString _reportPeriodKey(const QDateTime& start, const QDateTime& end) {
    return reportPeriodKey(start, end);
}

// Text of only whitespace counts as absent: "  Bar " gives "Bar", while "   " gives no value. The
// name fallbacks in this file rely on that to move on to their next source.
std::optional<QString> _trimToNull(const std::optional<QString>& text) {
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

// The fixed text is two lines; an extra footer that is not blank becomes a third, trimmed. It
// tells the reader that only this register is closed and that other registers close themselves.
QString _zVoetnoot(const std::optional<QString>& extra) {
    QString text =
        QStringLiteral("Periode afgesloten - telling start opnieuw (omzet blijft bewaard)\n"
                       "Dit Z-rapport sluit ALLEEN deze kassa af. Andere kassa's tellen hier niet in mee "
                       "en sluiten zelf af.");
    if (const auto trimmed = _trimToNull(extra))
        text += QLatin1Char('\n') + *trimmed;
    return text;
}

void mergeParkedOrdersReportSection(AppDatabase& database, const QString& locationId, Json& payload,
                                    const QString& tenantId) {
    // No period is passed: the section shows what is parked or open when the report is made, not
    // what was open at the end of the period. The age in days likewise uses the default time of
    // toPayloadJson().
    payload["geparkeerdeBonnen"] = ParkedOrdersReportSummaryQuery(database, OrderTotalsCalculator::instance())
                                       .load(locationId, tenantId)
                                       .toPayloadJson();
}

std::optional<QString> reportLocationName(AppDatabase& database, const QString& locationId,
                                          const std::optional<QString>& registeredName) {
    // The stored name is trimmed before the choice, so one made of spaces does not hide the
    // registered name.
    const std::optional<QString> stored = _trimToNull(
        LocalPosPresentationPrefsRepository(database).loadForLocation(locationId).cachedLocationName);
    return stored ? stored : _trimToNull(registeredName);
}

// Picks the location name in a fixed order: the command's name, then the stored name while no
// receipt configuration is saved, then the first header line that is not blank, else null. With a
// configuration saved, the stored name is passed over. A null `receiptConfig` counts as not saved
// and leaves the configuration at its defaults.
void mergeReportEntityNames(AppDatabase& database, ReceiptConfigRepository* receiptConfig,
                            const std::optional<QString>& locationName, const QString& locationId,
                            Json& payload, const QString& tenantId) {
    ReceiptConfig config;
    bool configStored = false;
    if (receiptConfig) {
        config = receiptConfig->loadForDocuments(locationId, tenantId);
        configStored = receiptConfig->isStored(locationId);
    }
    std::optional<QString> name = _trimToNull(locationName);
    // Until a receipt configuration is saved, the location's own (first-start) name.
    if (!name && !configStored)
        name = _trimToNull(
            LocalPosPresentationPrefsRepository(database).loadForLocation(locationId).cachedLocationName);
    if (!name)
        for (const QString& line : config.headerLines)
            if (!line.trimmed().isEmpty()) {
                name = line.trimmed();
                break;
            }
    payload["locationName"] = jsonOrNull(name);
    // Device number 3 gives "Kassa 3"; without a number the key is still present, with null as its
    // value.
    const std::optional<qint64> number =
        DeviceReceiptSequenceRepository(database).getDeviceNumber(locationId);
    payload["deviceName"] = number ? Json(QStringLiteral("Kassa %1").arg(*number)) : Json(nullptr);
    payload["format"] = {{"paperWidthMm", 80}, {"charsPerLine", 40}};
    payload["header"] = {{"brandLines", stringArray(config.headerLines)},
                         {"logoPath", jsonOrNull(config.headerLogoPath)}};
    payload["footer"] = {{"brandLines", stringArray(config.footerLines)},
                         {"logoPath", jsonOrNull(config.footerLogoPath)}};
}

// Runs no checks against earlier reports, so an X can be made repeatedly for the same period. The
// helper takes the payload by value, so the text it adds does not touch the copy hashed here.
CommandResult<QString> GenerateXReportCommandExecutor::execute(const GenerateXReportCommand& command) {
    const Json payload = basePayload(_stores.database, _stores.receiptConfig, command.metadata,
                                     command.tenantId, command.locationId, command.periodStart,
                                     command.periodEnd, command.cashDrawerManagementEnabled,
                                     command.boekTenantId, command.boekLocationId, command.locationName);
    const QString reportId = _stores.ids.newId();
    const QString hash = reportPayloadHash(payload);
    _printDocumentId =
        journalAndQueue(_stores, command.metadata, command.tenantId, command.locationId, command.periodStart,
                        command.periodEnd, QStringLiteral("x"), reportId, payload, hash,
                        _reportPeriodKey(command.periodStart, command.periodEnd), kXFooter,
                        QStringLiteral("X-rapport"), false);
    return CommandResult<QString>::success(reportId);
}

void GenerateXReportCommandExecutor::onCommitted(const GenerateXReportCommand&,
                                                 const CommandResult<QString>&) {
    publish(_stores.printEvents, _printDocumentId);
}

CommandResult<QString> GenerateZReportCommandExecutor::execute(const GenerateZReportCommand& command) {
    // A refusal below returns before a new id is assigned. Without this reset an id left from an
    // earlier run could still be in place.
    _printDocumentId.reset();
    const QString periodKey = _reportPeriodKey(command.periodStart, command.periodEnd);
    // One Z per period: the newest Z must be the start of this period, and this period must be new.
    const std::optional<QDateTime> lastZ =
        _stores.reportJournal.findLatestZClose(command.locationId, command.tenantId);
    // A period that starts at the epoch means "since the beginning" and is accepted only while the
    // location has no Z yet. Otherwise the start must match the latest Z close in whole seconds: a
    // close at 12:00:00.400 fits a start at 12:00:00.000, but a start at 12:00:01 is refused. With
    // no earlier Z any start passes, and only the period key is checked.
    const bool startsAtEpoch = command.periodStart.toMSecsSinceEpoch() == 0;
    if ((lastZ && (startsAtEpoch || lastZ->toSecsSinceEpoch() != command.periodStart.toSecsSinceEpoch())) ||
        _stores.reportJournal.hasZForPeriod(command.locationId, periodKey, command.tenantId))
        return refuse("validation.invalid_state", kAlreadyExistsMessage);

    // With cash management off, a count sent along is ignored here and again below, so the Z is
    // made without a cash section.
    if (command.cashDrawerManagementEnabled) {
        if (const auto& count = command.cashDrawerZClose) {
            // The signs are checked before the sum, because a negative part can still add up: a
            // drop of -5000 and 15000 retained equal a count of 10000.
            if (count->countedBalanceCents < 0 || count->safeDropCents < 0 ||
                count->retainedForNextPeriodCents < 0)
                return refuse("cash_drawer.invalid_amounts", "Kasbedragen mogen niet negatief zijn.");
            // Compared to the cent: a count of 25000 with a drop of 20000 needs exactly 5000
            // retained, and 4999 is refused.
            if (count->safeDropCents + count->retainedForNextPeriodCents != count->countedBalanceCents)
                return refuse("cash_drawer.close_allocation_mismatch",
                              "Afroom + restant moet samen het getelde kasbedrag zijn.");
        } else if (command.cashCountRequiredAtClose) {
            // Reached only when the command has no count. If a count is not required either, the Z
            // continues without closing the drawer.
            return refuse("cash_drawer.z_close_required", "Kas-/lade-afsluiting ontbreekt voor Z-rapport.");
        }
    }

    // Built before the cash close is applied, so the sales snapshot reads the drawer as it stood
    // before this Z changed it.
    Json payload = basePayload(_stores.database, _stores.receiptConfig, command.metadata, command.tenantId,
                               command.locationId, command.periodStart, command.periodEnd,
                               command.cashDrawerManagementEnabled, command.boekTenantId,
                               command.boekLocationId, command.locationName);
    if (command.cashDrawerManagementEnabled && command.cashDrawerZClose) {
        const CashDrawerZCloseInput& count = *command.cashDrawerZClose;
        // Added before _persistZReport() computes the hash, so the hash covers the cash close too.
        // The presence of this key also decides whether an event is queued for the portal.
        payload["cashDrawerPeriodClose"] =
            _cashDrawerLedger
                .applyZReportCashClose(command.metadata.commandId, command.tenantId, command.locationId,
                                       command.metadata.sourceDeviceId, command.metadata.createdAt,
                                       count.countedBalanceCents, count.safeDropCents,
                                       count.retainedForNextPeriodCents)
                .toReportPayloadJson();
    }
    return _persistZReport(command, std::move(payload), periodKey);
}

// Expects a payload that is complete except for the plain text, since the hash is taken first. The
// journal, audit, fiscal and print writes come before the portal event and the numbering reset; an
// exception in those first writes leaves this method, while a std::exception in the last two is
// only logged.
CommandResult<QString> GenerateZReportCommandExecutor::_persistZReport(const GenerateZReportCommand& command,
                                                                       Json payload,
                                                                       const QString& periodKey) {
    const QString reportId = _stores.ids.newId();
    const QString hash = reportPayloadHash(payload);
    _printDocumentId =
        journalAndQueue(_stores, command.metadata, command.tenantId, command.locationId, command.periodStart,
                        command.periodEnd, QStringLiteral("z"), reportId, payload, hash, periodKey,
                        _zVoetnoot(command.extraVoetnoot), QStringLiteral("Z-rapport"), true);
    _meldKastellingAanPortal(command, payload, reportId);
    // The numbering restarts; a failure is logged and never undoes the stored Z.
    try {
        // Runs after the report is stored and only for this location; the error is caught around
        // the transaction call, so execute() still returns the report id as a success.
        _stores.database.connection().transaction(
            [&] { DeviceReceiptSequenceRepository(_stores.database).resetSequence(command.locationId); });
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[report] Z %1: bonnummering niet teruggezet: %2")
                 .arg(reportId, QString::fromUtf8(error.what())));
    }
    return CommandResult<QString>::success(reportId);
}

// Queues the cash close as an outbox event, using the section in the payload plus the report id. A
// Z without a cash close has no such section and queues nothing. Failure to insert is logged with
// the report id and does not fail the Z.
void GenerateZReportCommandExecutor::_meldKastellingAanPortal(const GenerateZReportCommand& command,
                                                              const Json& payload, const QString& reportId) {
    const auto close = payload.find("cashDrawerPeriodClose");
    if (close == payload.end() || !close->is_object())
        return;
    Json eventPayload = *close;
    eventPayload["reportId"] = reportId;
    try {
        _stores.database.connection().transaction([&] {
            // The key with "cash-close:" is derived from the report id, unlike the two fresh ids
            // before it, so it ties the event to this one report.
            _syncOutbox.insertPending({_stores.ids.newId(), _stores.ids.newId(),
                                       QStringLiteral("cash-close:") + reportId, command.tenantId,
                                       command.locationId, command.metadata.sourceDeviceId,
                                       QStringLiteral("cash.drawer.closed"), 1, jsonText(eventPayload),
                                       command.metadata.createdAt});
        });
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[report] Z %1: cash.drawer.closed niet in de outbox: %2")
                 .arg(reportId, QString::fromUtf8(error.what())));
    }
}

void GenerateZReportCommandExecutor::onCommitted(const GenerateZReportCommand& command,
                                                 const CommandResult<QString>& result) {
    // The print is published before the callback runs, so a failing counter reset cannot hold back
    // the ticket.
    publish(_stores.printEvents, _printDocumentId);
    if (!_onSequencesReset)
        return;
    try {
        // The Z is already committed at this point, so an exception can no longer change its
        // result; it is logged and goes no further.
        _onSequencesReset(command.locationId);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[report] Z %1: tellers niet teruggezet: %2")
                 .arg(result.valueOrNull().value_or(QString()), QString::fromUtf8(error.what())));
    }
}

} // namespace venquil
