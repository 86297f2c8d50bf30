#include "core/diagnostics/once_per_change_log.h"

#include "core/diagnostics/pilot_diag.h"

#include <QSet>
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

// The skipped entries of each list already logged.
std::map<QString, QSet<QString>>& loggedEntries() {
    static std::map<QString, QSet<QString>> entries;
    return entries;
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
    using namespace once_per_change_log_detail;
    if (reasons.isEmpty()) {
        {
            std::lock_guard lock(logMutex());
            loggedEntries().erase(key);
        }
        vlogConditionEnded(key);
        return;
    }
    // Each skipped entry once: a list that changes around it (an order more or less) says nothing again;
    // an entry that went and came back is new again.
    QStringList fresh;
    {
        std::lock_guard lock(logMutex());
        QSet<QString>& logged = loggedEntries()[key];
        const QSet<QString> now(reasons.begin(), reasons.end());
        for (const QString& reason : reasons)
            if (!logged.contains(reason) && !fresh.contains(reason))
                fresh.append(reason);
        logged = now;
    }
    if (fresh.isEmpty())
        return;
    // At most a few reasons in the line: a long list of bad entries must not make a huge log line.
    QStringList shown = fresh.mid(0, 5);
    if (fresh.size() > shown.size())
        shown.append(QStringLiteral("…"));
    vlog(QStringLiteral("%1 %2 van %3 onleesbaar overgeslagen: %4")
             .arg(tag)
             .arg(fresh.size())
             .arg(total)
             .arg(shown.join(QStringLiteral("; "))));
}

} // namespace venquil
