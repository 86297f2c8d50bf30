#pragma once

#include "core/runtime/clock.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace venquil {

class AppDatabase;

// The register number and the receipt, offline receipt and order counters of `device_receipt_sequences`.
// Synchronous; call inside a database job. Each operation runs in one transaction (a savepoint inside the
// caller's), so a draw's read and write, and the folding of a stray row, are never split.
//
// While exactly one row carries a register number, every operation but configureDeviceNumber that names a
// location without a configured row works on that configured row; a stray row of that location is first
// folded into it (each counter becomes the greater of the two) and deleted.
class DeviceReceiptSequenceRepository {
public:
    explicit DeviceReceiptSequenceRepository(AppDatabase& database,
                                             const Clock& clock = SystemClock::instance())
        : _database(database), _clock(clock) {}

    std::optional<qint64> getDeviceNumber(const QString& locationId);
    // Stores the number on exactly this location's row; its counters keep their values.
    void configureDeviceNumber(qint64 deviceNumber, const QString& locationId);
    // The next receipt number of the local series (1 on a new row).
    qint64 incrementAndGetSequence(const QString& locationId);
    // The next receipt number of the offline series "kassa" (1 on a new row).
    qint64 incrementAndGetOfflineSequence(const QString& locationId);
    // Raises the local receipt counter to a number handed out by the main register; never lowers it.
    void ensureAtLeast(const QString& locationId, qint64 receiptNumber);
    // The next order number, never below the start value.
    qint64 nextOrderSequence(const QString& locationId, qint64 startValue);
    // Raises the order counter to a number handed out by the main register; never lowers it.
    void ensureOrderAtLeast(const QString& locationId, qint64 orderNumber);
    // Where the receipt counter and the order counter stand; none without a row.
    struct Standen {
        qint64 receipt = 0;
        std::optional<qint64> order;
    };
    std::optional<Standen> standen(const QString& locationId);
    // Both receipt counters back to 0; the order counter and the register number stay. No row is made.
    void resetSequence(const QString& locationId);
    // The next nextOrderSequence returns the start value.
    void resetOrderSequence(const QString& locationId, qint64 startValue);

private:
    QString resolveKey(const QString& locationId);

    AppDatabase& _database;
    const Clock& _clock;
};

} // namespace venquil
