/*
 * Carries out the drawer commands by checking the request, booking it in the ledger where money is
 * involved, and then writing an audit event and a fiscal journal entry that share one id or key.
 * The ledger goes first when starting a period, because it supplies the session id the other two
 * refer to. Opening without a sale skips the ledger and makes its own id; its physical kick waits
 * for the commit. A safe drop is rewritten as a manual movement and follows that path entirely.
 */
#include "core/use_cases/cash_drawer/cash_drawer_commands.h"

#include "core/audit/audit_event.h"
#include "core/audit/audit_repository.h"
#include "core/repositories/money/cash_drawer_ledger_repository.h"
#include "core/use_cases/cash_drawer/cash_drawer_opener.h"
#include "core/use_cases/fiscal/fiscal_journal_service.h"

namespace venquil {

namespace {

using Result = CommandResult<QString>;

// Shared by two checks with different limits: an opening float may be 0, a movement must be at
// least 1 cent.
const QString& kInvalidAmount() {
    static const QString value = QStringLiteral("validation.invalid_amount");
    return value;
}
// Doubles as the text expected in the ledger's CashDrawerStateError, so it has to stay equal to
// what the ledger throws.
const QString& kSessionAlreadyActive() {
    static const QString value = QStringLiteral("cash_drawer.session_already_active");
    return value;
}

// The code is for callers to test, the message is Dutch text for staff; the details are an empty
// object.
Result cashFailure(const QString& code, const QString& message) {
    return Result::failure(CommandError{code, message, Json::object()});
}

Result moduleDisabled() {
    return cashFailure(QStringLiteral("cash_drawer.module_disabled"),
                       QStringLiteral("Kasbeheer-module staat uit."));
}

// Writes an explicit JSON null for a missing text, so the key stays present and differs from an
// empty string.
Json cashDrawerNullableText(const std::optional<QString>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// Every audit event of these commands names who acted, also in its payload: the ledger rows cannot.
void appendAudit(AuditRepository& audit, IdSource& ids, const CommandMetadata& metadata, const QString& type,
                 Json payload) {
    payload["actorUserId"] = cashDrawerNullableText(metadata.actorUserId);
    // The event has an id of its own but takes the command's moment, the same one the ledger and
    // the journal receive.
    audit.append(AuditEvent{ids.newId(), type, metadata.createdAt, metadata.actorUserId, std::move(payload)});
}

} // namespace

// These strings go into the ledger row, the audit payload and the journal entry, so changing one
// affects all three.
QString cashDrawerTransactionTypeFor(CashDrawerManualMovementKind kind) {
    switch (kind) {
    case CashDrawerManualMovementKind::paidIn:
        return QStringLiteral("paid_in");
    case CashDrawerManualMovementKind::paidOut:
        return QStringLiteral("paid_out");
    case CashDrawerManualMovementKind::safeDrop:
        return QStringLiteral("safe_drop");
    case CashDrawerManualMovementKind::electronicIn:
        return QStringLiteral("electronic_received_in");
    }
    // Reached only by a value outside the listed kinds. It is treated as cash in, which agrees
    // with the positive sign cashDrawerSignedDelta gives it.
    return QStringLiteral("paid_in");
}

// Expects a positive amount and lets the kind choose the sign: 500 cents gives -500 for paidOut
// and safeDrop, and 500 for paidIn and electronicIn.
qint64 cashDrawerSignedDelta(CashDrawerManualMovementKind kind, qint64 amountCents) {
    switch (kind) {
    case CashDrawerManualMovementKind::paidOut:
    case CashDrawerManualMovementKind::safeDrop:
        return -amountCents;
    case CashDrawerManualMovementKind::paidIn:
    case CashDrawerManualMovementKind::electronicIn:
        break;
    }
    return amountCents;
}

// ---- start a cash period ----

Result StartCashDrawerSessionCommandExecutor::execute(const StartCashDrawerSessionCommand& command) {
    // The switch is taken from the command and not looked up again here.
    if (!command.cashDrawerManagementEnabled)
        return moduleDisabled();
    // Zero is accepted: a period may start with an empty drawer.
    if (command.openingFloatCents < 0)
        return cashFailure(kInvalidAmount(), QStringLiteral("Openingsbedrag mag niet negatief zijn."));

    const CommandMetadata& metadata = command.metadata;
    QString sessionId;
    try {
        sessionId =
            _ledger.startCashDrawerSession(metadata.commandId, command.tenantId, command.locationId,
                                           command.deviceId, metadata.createdAt, command.openingFloatCents);
    } catch (const CashDrawerStateError& error) {
        // The exception text is the error code. Only the already-active case becomes a refusal;
        // any other state error is rethrown unchanged.
        if (QString::fromUtf8(error.what()) != kSessionAlreadyActive())
            throw;
        return cashFailure(kSessionAlreadyActive(),
                           QStringLiteral("Er is al een actieve kasperiode met bewegingen."));
    }

    // Comes after the ledger call because the session id it returns identifies the period in both
    // records.
    appendAudit(_audit, _ids, metadata, QStringLiteral("cash_drawer.session_started"),
                Json{{"entityType", "cash_drawer_session"},
                     {"entityId", sessionId},
                     {"tenantId", command.tenantId},
                     {"locationId", command.locationId},
                     {"openingFloatCents", command.openingFloatCents},
                     {"commandId", metadata.commandId}});
    _fiscalJournal.appendEventEntry(
        metadata.actorUserId, metadata.createdAt, command.deviceId, QStringLiteral("cash_drawer_opened"),
        command.locationId,
        Json{{"kasperiodeId", sessionId}, {"beginsaldoCenten", command.openingFloatCents}}, sessionId,
        command.tenantId);
    return Result::success(sessionId);
}

// ---- drawer opened without a sale ----

Result RecordCashDrawerOpenedWithoutSaleCommandExecutor::execute(
    const RecordCashDrawerOpenedWithoutSaleCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    // No ledger row supplies an id here, so one is made up front and used for the audit event, the
    // journal entry and the result.
    const QString openingId = _ids.newId();
    appendAudit(_audit, _ids, metadata, QStringLiteral("cash_drawer.opened_without_sale"),
                Json{{"entityType", "cash_drawer"},
                     {"entityId", openingId},
                     {"tenantId", command.tenantId},
                     {"locationId", command.locationId},
                     {"deviceId", command.deviceId},
                     {"commandId", metadata.commandId}});
    // Starting a period uses the same journal event type; the "soort" field tells this entry apart
    // from one with a period and an opening balance.
    _fiscalJournal.appendEventEntry(metadata.actorUserId, metadata.createdAt, command.deviceId,
                                    QStringLiteral("cash_drawer_opened"), command.locationId,
                                    Json{{"soort", "zonder_verkoop"}}, openingId, command.tenantId);
    return Result::success(openingId);
}

// Runs after the commit, so the drawer is not kicked for an opening that was never stored. Without
// an opener or after a failure nothing happens.
void RecordCashDrawerOpenedWithoutSaleCommandExecutor::onCommitted(
    const RecordCashDrawerOpenedWithoutSaleCommand& command, const CommandResult<QString>& result) {
    if (_opener && result.isSuccess())
        _opener->kickIfConfigured(command.locationId);
}

// ---- manual movement ----

Result
RecordCashDrawerManualMovementCommandExecutor::execute(const RecordCashDrawerManualMovementCommand& command) {
    if (!command.cashDrawerManagementEnabled)
        return moduleDisabled();
    // Refuses negative amounts as well as zero, because a negative one would turn the sign chosen
    // by the kind around.
    if (command.amountCents < 1)
        return cashFailure(kInvalidAmount(), QStringLiteral("Bedrag moet groter dan nul zijn."));

    // A note of only spaces counts as no note, and " taxi " is stored as "taxi".
    std::optional<QString> note;
    if (command.note) {
        const QString trimmed = command.note->trimmed();
        if (!trimmed.isEmpty())
            note = trimmed;
    }
    // Checked after trimming, so blanks do not satisfy it. Only paidOut needs a note;
    // SafeDropCommandExecutor relies on that, as it passes none.
    if (command.kind == CashDrawerManualMovementKind::paidOut && !note)
        return cashFailure(QStringLiteral("cash_drawer.note_required"),
                           QStringLiteral("Vul in waarvoor je geld uit de kas haalt."));

    const CommandMetadata& metadata = command.metadata;
    const QString transactionType = cashDrawerTransactionTypeFor(command.kind);
    const qint64 delta = cashDrawerSignedDelta(command.kind, command.amountCents);
    // Built from the command id and the kind without a fresh id, so the same command gives the
    // same key each time.
    const QString key = metadata.commandId + QLatin1Char(':') + valueName(command.kind);

    // No payment method: manual rows never count in the per-method drawer balances.
    _ledger.recordManualMovement(command.tenantId, command.locationId, command.deviceId, metadata.createdAt,
                                 transactionType, delta, key, note, std::nullopt);
    // The signed delta is recorded, not the amount entered: taking out 500 cents appears as -500
    // here, in the ledger and in the journal.
    appendAudit(_audit, _ids, metadata, QStringLiteral("cash_drawer.manual_movement"),
                Json{{"entityType", "cash_drawer_transaction"},
                     {"tenantId", command.tenantId},
                     {"locationId", command.locationId},
                     {"transactionType", transactionType},
                     {"deltaCents", delta},
                     {"note", cashDrawerNullableText(note)},
                     {"commandId", metadata.commandId}});
    _fiscalJournal.appendEventEntry(metadata.actorUserId, metadata.createdAt, command.deviceId,
                                    QStringLiteral("cash_drawer_movement"), command.locationId,
                                    Json{{"transactieType", transactionType},
                                         {"deltaCenten", delta},
                                         {"omschrijving", cashDrawerNullableText(note)}},
                                    key, command.tenantId);
    return Result::success(key);
}

// ---- safe drop ----

Result SafeDropCommandExecutor::execute(const SafeDropCommand& command) {
    // Filled by position, so the values must follow the field order of
    // RecordCashDrawerManualMovementCommand.
    RecordCashDrawerManualMovementCommand movement{command.metadata,
                                                   command.tenantId,
                                                   command.locationId,
                                                   command.deviceId,
                                                   CashDrawerManualMovementKind::safeDrop,
                                                   command.amountCents,
                                                   command.cashDrawerManagementEnabled,
                                                   std::nullopt};
    // Called directly with the safe drop's own metadata, so the key starts with its command id,
    // and a refusal for the switch or the amount comes back unchanged.
    return _movements.execute(movement);
}

} // namespace venquil
