#pragma once

// Print targets as renderers and adapters see them, the transport an address selects, and how the target
// of a print document (and the one fallback of a failed target) is found.

#include "core/domain/print_entries.h"
#include "core/printing/print_document_renderer.h"

#include <QString>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace venquil {

class AppDatabase;

// A print failure whose text is a dotted code, a colon and a message ("print.target_ambiguous: ...").
// The text is stored in the print journal as it stands, so screens can classify it.
class PrintStateError : public std::logic_error {
public:
    explicit PrintStateError(const QString& message) : std::logic_error(message.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The resolved form of a print target row.
struct PrintTargetConfig {
    QString targetId;
    QString documentType;
    QString host;
    qint64 port = 0;
    std::optional<QString> windowsPrinterName;
    // The connect time-out of TCP delivery.
    std::chrono::milliseconds timeout{5000};

    static PrintTargetConfig fromEntry(const PrintTargetEntry& entry);

    bool operator==(const PrintTargetConfig&) const = default;
};

// PrintTransport itself is declared beside the renderer interface, which takes it.
QString toString(PrintTransport transport);

// A non-blank spooler name wins; then the host prefixes "sunmi_internal:", "serial:", "usb:" and "hub:"
// (case-sensitive, on the trimmed host); anything else is a TCP printer.
PrintTransport printTransportOf(const PrintTargetConfig& target);

// The trimmed host without its transport prefix; the rest is not trimmed again.
QString stripHostScheme(const QString& host);

// Finds targets through the print target and routing settings repositories. Synchronous; call inside a
// database job. Repository errors propagate.
class RepositoryPrintTargetResolver {
public:
    explicit RepositoryPrintTargetResolver(AppDatabase& database) : _database(database) {}

    // The payload's "targetId" (non-blank text, looked up as stored) or else the one target of the
    // document's own type. Throws PrintStateError "print.target_not_configured" or
    // "print.target_ambiguous".
    PrintTargetConfig resolveTarget(const PrintDocumentEntry& document);
    // The same-role target of the routing's fallback printer for a generated target, or none.
    std::optional<PrintTargetConfig> resolveFallbackTarget(const PrintTargetConfig& target);

private:
    AppDatabase& _database;
};

} // namespace venquil
