#include "core/diagnostics/once_per_change_log.h"

#include "core/diagnostics/pilot_diag.h"

#include <QStringList>

#include <map>
#include <mutex>

namespace venquil {

namespace once_per_change_log_detail {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<QString, QString>& lastLines() {
    static std::map<QString, QString> lines;
    return lines;
}

// An id of the entry for the log line, when it has a short text one.
QString entryName(const Json& entry) {
    if (!entry.is_object())
        return QStringLiteral("(geen object)");
    for (const char* key : {"orderId", "id", "saleId", "deviceId", "tableId"}) {
        auto found = entry.find(key);
        if (found != entry.end() && found->is_string()) {
            const QString text = QString::fromStdString(found->get<std::string>());
            return text.size() <= 80 ? text : text.left(80) + QStringLiteral("…");
        }
    }
    return QStringLiteral("(zonder id)");
}

} // namespace once_per_change_log_detail

void vlogOnChange(const QString& key, const QString& line) {
    using namespace once_per_change_log_detail;
    {
        std::lock_guard lock(logMutex());
        QString& last = lastLines()[key];
        if (last == line)
            return;
        last = line;
    }
    vlog(line);
}

void vlogConditionEnded(const QString& key) {
    using namespace once_per_change_log_detail;
    std::lock_guard lock(logMutex());
    lastLines().erase(key);
}

QString describeSkippedEntry(const Json& entry, const std::exception& error) {
    return once_per_change_log_detail::entryName(entry) + QStringLiteral(": ") +
           QString::fromUtf8(error.what());
}

void reportSkippedEntries(const QString& key, const QString& tag, const QStringList& reasons,
                          std::size_t total) {
    if (reasons.isEmpty()) {
        vlogConditionEnded(key);
        return;
    }
    // At most a few reasons in the line: a long list of bad entries must not make a huge log line.
    QStringList shown = reasons.mid(0, 5);
    if (reasons.size() > shown.size())
        shown.append(QStringLiteral("…"));
    vlogOnChange(key, QStringLiteral("%1 %2 van %3 onleesbaar overgeslagen: %4")
                          .arg(tag)
                          .arg(reasons.size())
                          .arg(total)
                          .arg(shown.join(QStringLiteral("; "))));
}

} // namespace venquil
