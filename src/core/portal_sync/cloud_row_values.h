#pragma once

// Reading single values of the rows the portal hands out in its gift-card, customer, invoice-status and
// availability lists. Absent and null are told apart from a value of the wrong JSON type: the first gives
// the reader's default, the second raises CloudRowValueError naming the key (never the value), so the
// caller can skip that one row.

#include "core/json/qt_json.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>
#include <string>

namespace venquil {

class CloudRowValueError : public std::runtime_error {
public:
    explicit CloudRowValueError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace cloud_row {

// The member, or nullptr when it is absent or null.
const Json* present(const Json& row, const char* key);

// A text; none when absent or null; anything else raises.
std::optional<QString> textOrNone(const Json& row, const char* key);
// The whole part of a number (3.9 gives 3) that fits 64 bits; none when absent or null; a text, a list,
// an object or a number out of range raises.
std::optional<qint64> wholeNumberOrNone(const Json& row, const char* key);
// Like wholeNumberOrNone, but a text holding a whole number ("50000") is taken too.
std::optional<qint64> wholeNumberOrNumericText(const Json& row, const char* key);
// An ISO 8601 text converted to UTC (a time without zone is local time); none when absent, null, empty,
// not a text or unreadable.
std::optional<QDateTime> utcTimeOrNone(const Json& row, const char* key);

// The UTF-8 bytes a text value is bound to SQL with once read as QString (a leading byte-order mark
// dropped), for comparing it with ids as stored: the text's own bytes nearly always, then without a copy
// (the result then refers to `text`, which must outlive it).
QByteArray boundUtf8(const std::string& text);

} // namespace cloud_row

} // namespace venquil
