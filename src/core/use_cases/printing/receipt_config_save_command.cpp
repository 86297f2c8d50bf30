/*
 * Checks the acting user and the text limits of a receipt configuration, stores it as a local
 * change that is still pending, and returns the states before and after it as JSON. Both states
 * come from the same map builder, so they can be compared key by key; the new state also carries
 * the bytes of the logo files. Refusals come before the first use of the repository, and the old
 * state has to be loaded before the new one is saved. The changelog is not written here: the
 * caller receives the change record.
 */
#include "core/use_cases/printing/receipt_config_save_command.h"

#include "core/runtime/pos_sale_mutation_actor_guard.h"
#include "core/use_cases/sales/finalize/sale_document_values.h"

#include <QFile>

namespace venquil {

namespace {

// Starts from an explicit array, so that an empty list becomes [] and not null.
Json receiptConfigSaveLinesJson(const QStringList& lines) {
    Json out = Json::array();
    for (const QString& line : lines)
        out.push_back(line);
    return out;
}

// The keys the after and before maps share, in their order.
Json configMap(const QString& locationId, const ReceiptConfig& config) {
    // Tells only whether there is a logo, not its file path; the image bytes are added afterwards,
    // to the new state alone.
    return Json{{"locationId", locationId},
                {"tenantId", config.tenantId},
                {"hasHeaderLogo", config.hasHeaderLogo()},
                {"hasFooterLogo", config.hasFooterLogo()},
                {"headerLines", receiptConfigSaveLinesJson(config.headerLines)},
                {"footerLines", receiptConfigSaveLinesJson(config.footerLines)}};
}

// A line of exactly the limit passes: 200 is accepted, 201 is not. QString::size counts UTF-16
// units, so a character stored as a surrogate pair, such as many emoji, counts as two.
bool anyLongerThan(const QStringList& lines, int limit) {
    for (const QString& line : lines)
        if (line.size() > limit)
            return true;
    return false;
}

} // namespace

// Reports the first failure only. With a footer line of 201 characters and 11 header lines, the
// answer is the footer line's length, because both length checks precede the counts.
std::optional<ValidationIssue>
SaveReceiptConfigMutationExecutor::validateReceiptConfig(const ReceiptConfig& config) {
    if (anyLongerThan(config.headerLines, kMaxLineLength))
        return ValidationIssue{QStringLiteral("receipt_config.header_line_too_long"),
                               QStringLiteral("Bontekst boven: een regel is te lang (max. 200 tekens).")};
    if (anyLongerThan(config.footerLines, kMaxLineLength))
        return ValidationIssue{QStringLiteral("receipt_config.footer_line_too_long"),
                               QStringLiteral("Bontekst onder: een regel is te lang (max. 200 tekens).")};
    if (config.headerLines.size() > kMaxLines)
        return ValidationIssue{QStringLiteral("receipt_config.too_many_header_lines"),
                               QStringLiteral("Bontekst boven: maximaal 10 regels.")};
    if (config.footerLines.size() > kMaxLines)
        return ValidationIssue{QStringLiteral("receipt_config.too_many_footer_lines"),
                               QStringLiteral("Bontekst onder: maximaal 10 regels.")};
    return std::nullopt;
}

qint64 SaveReceiptConfigMutationExecutor::receiptConfigVersion(const QDateTime& time) {
    const qint64 millis = time.toMSecsSinceEpoch();
    // Keeps a time before 1970 from giving a negative version. On the normal path 1700000000999 ms
    // becomes version 1700000000.
    if (millis <= 0)
        return 1;
    return millis / 1000;
}

void SaveReceiptConfigMutationExecutor::attachLogoBinary(Json& map, const QString& key,
                                                         const std::optional<QString>& path) {
    if (!path || path->isEmpty())
        return;
    QFile file(*path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it had read when an error struck, so the error state decides and a
    // half-read image is not attached. An empty file is no error and is attached as an empty text.
    if (file.error() != QFileDevice::NoError)
        return;
    map[key.toStdString()] = QString::fromLatin1(bytes.toBase64());
}

CommandResult<MutationOutput>
SaveReceiptConfigMutationExecutor::executeMutation(const SaveReceiptConfigCommand& command) {
    const CommandMetadata& metadata = command.metadata;
    if (auto issue = PosSaleMutationActorGuard::checkSellerActor(metadata))
        return CommandResult<MutationOutput>::failure(*issue);
    if (auto issue = validateReceiptConfig(command.config))
        return CommandResult<MutationOutput>::failure(*issue);

    const QString& tenantId = command.config.tenantId;
    const ReceiptConfig before = _configs.load(command.locationId, tenantId);

    // Stored under the location being saved, whatever location the record names.
    ReceiptConfig saved = command.config;
    saved.locationId = command.locationId;
    // Time, user, source and sync status are set here and replace whatever the submitted record
    // holds.
    saved.updatedAt = metadata.createdAt;
    saved.updatedBy = metadata.actorUserId;
    saved.source = QStringLiteral("local");
    saved.syncStatus = QStringLiteral("pending");
    _configs.save(saved);

    Json after = configMap(command.locationId, saved);
    // The command's creation time is used for the stored record, the payload and the version, so
    // the three agree.
    after["updatedAt"] = saleDocumentTime(metadata.createdAt);
    if (metadata.actorUserId)
        after["updatedBy"] = *metadata.actorUserId;
    // The images travel inside the payload, because a path only names a file on this device.
    attachLogoBinary(after, QStringLiteral("headerLogoData"), saved.headerLogoPath);
    attachLogoBinary(after, QStringLiteral("footerLogoData"), saved.footerLogoPath);

    Json previous = configMap(before.locationId, before);
    if (before.updatedAt)
        previous["updatedAt"] = saleDocumentTime(*before.updatedAt);

    MasterdataChangeRecord change;
    // The location id is the entity id, so successive saves for one location are versions of the
    // same entity.
    change.entityId = command.locationId;
    change.version = receiptConfigVersion(metadata.createdAt);
    change.payload = std::move(after);
    change.previous = std::move(previous);
    change.tenantId = tenantId;
    change.locationId = command.locationId;
    change.eventType = QStringLiteral("masterdata.receipt_config.updated");
    return CommandResult<MutationOutput>::success(MutationOutput{std::move(change)});
}

} // namespace venquil
