#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace venquil {

// A journal record that lacks required values (a null text or an invalid moment); nothing was written.
// The message names the missing fields.
class JournalRecordInvalidError : public std::invalid_argument {
public:
    explicit JournalRecordInvalidError(const QStringList& missingFields)
        : std::invalid_argument(QStringLiteral("Invalid data: missing %1.")
                                    .arg(missingFields.join(QStringLiteral(", ")))
                                    .toStdString()),
          _missingFields(missingFields) {}

    const QStringList& missingFields() const noexcept { return _missingFields; }

private:
    QStringList _missingFields;
};

} // namespace venquil
