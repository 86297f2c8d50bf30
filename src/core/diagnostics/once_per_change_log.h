#pragma once

// Log lines of a condition that repeats on every pass (a list from another machine with an entry that
// cannot be read): a line is written when the condition appears or changes, not again while it stays the
// same, and once more when it comes back after it ended. Thread-safe (event loop and database workers).

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/json/qt_json.h"

namespace venquil {

// Writes `line` (vlog) unless it is the last line written under `key`.
void vlogOnChange(const QString& key, const QString& line);
// The condition of `key` ended: its next line is written again.
void vlogConditionEnded(const QString& key);

// Reads each entry of a list from another machine with `read`: none leaves the entry out (it is no entry
// of the list), a throw skips it with its reason kept (`skipped`), and the others are read on. Each skipped
// entry is logged once under `key` ("<tag> <n> van <m> onleesbaar overgeslagen: <reasons>" for the ones
// not logged before), not again while the list changes around it; a list without one ends the condition.
// Entries are read in place, never copied.
template <typename T>
std::vector<T> readEachEntry(const std::vector<Json>& entries,
                             const std::function<std::optional<T>(const Json&)>& read, const QString& key,
                             const QString& tag, QStringList* skipped = nullptr);

QString describeSkippedEntry(const Json& entry, const std::exception& error);
void reportSkippedEntries(const QString& key, const QString& tag, const QStringList& reasons,
                          std::size_t total);

template <typename T>
std::vector<T> readEachEntry(const std::vector<Json>& entries,
                             const std::function<std::optional<T>(const Json&)>& read, const QString& key,
                             const QString& tag, QStringList* skipped) {
    std::vector<T> rows;
    rows.reserve(entries.size());
    QStringList reasons;
    for (const Json& entry : entries) {
        try {
            if (std::optional<T> row = read(entry))
                rows.push_back(std::move(*row));
        } catch (const std::exception& error) {
            reasons.append(describeSkippedEntry(entry, error));
        }
    }
    reportSkippedEntries(key, tag, reasons, entries.size());
    if (skipped)
        *skipped = reasons;
    return rows;
}

} // namespace venquil
