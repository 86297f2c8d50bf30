/*
 * Picks the register, receipt and order numbers of a sale by trying sources in a fixed order of
 * preference. Answers from outside the device's own counters pass through one guard that turns
 * errors and out-of-range values into "no answer", which moves the choice on to the next source. A
 * number accepted from the main register also raises the matching device counter. The counters are
 * advanced by the calls themselves, so asking twice uses up two numbers.
 */
#include "core/use_cases/sales/finalize/receipt_number_choice.h"

#include "core/diagnostics/pilot_diag.h"
#include "core/repositories/orders/device_receipt_sequence_repository.h"

#include <exception>

namespace venquil {

namespace {

// Both bounds are inclusive: 1 and 999999999 pass, while 0 and 1000000000 become none.
std::optional<qint64> inRange(std::optional<qint64> number) {
    if (number && *number >= 1 && *number <= hoogsteUitgegevenNummer)
        return number;
    return std::nullopt;
}

// Asks a source, treating an error like a source that did not answer.
template <typename Ask> std::optional<qint64> askSafely(const char* what, Ask ask) {
    // Only exceptions derived from std::exception are turned into no answer. An out-of-range
    // answer is logged before it is dropped; a source that simply gives none leaves no log line.
    try {
        const std::optional<qint64> answer = ask();
        if (answer && !inRange(answer))
            vlog(QStringLiteral("[bonnummer] %1 gaf een ongeldig nummer %2; genegeerd")
                     .arg(QLatin1String(what))
                     .arg(*answer));
        return inRange(answer);
    } catch (const std::exception& error) {
        vlog(QStringLiteral("[bonnummer] %1 mislukt: %2")
                 .arg(QLatin1String(what), QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

} // namespace

bool isGeldigKassanummer(std::optional<qint64> deviceNumber) {
    return deviceNumber && *deviceNumber >= 1 && *deviceNumber <= 999;
}

Bonnummer kiesBonnummer(bool isSatelliteWithHub, HubReceiptSequenceSource& hubReceiptSequence,
                        const QString& locationId, DeviceReceiptSequenceRepository& sequences) {
    // The main-register source is asked whatever the satellite flag says; the flag matters only
    // after it gave no usable number, to choose between the two device counters.
    const std::optional<qint64> fromHub =
        askSafely("hubReceiptSequence", [&] { return hubReceiptSequence.hubReceiptSequence(locationId); });
    if (fromHub) {
        // The device's own counter continues above the main register's numbers once it is unreachable.
        sequences.ensureAtLeast(locationId, *fromHub);
        return Bonnummer{*fromHub, std::nullopt};
    }
    if (isSatelliteWithHub)
        return Bonnummer{sequences.incrementAndGetOfflineSequence(locationId), QStringLiteral("kassa")};
    return Bonnummer{sequences.incrementAndGetSequence(locationId), std::nullopt};
}

KassaBonnummer kiesKassaBonnummer(SatelliteWithHubSource& isSatelliteWithHub,
                                  HubReceiptSequenceSource& hubReceiptSequence, const QString& locationId,
                                  DeviceReceiptSequenceRepository& sequences) {
    // The register number is checked before a receipt number is drawn, so a device numbered 0 or
    // 1000 consumes nothing from the main register or its own counters.
    const std::optional<qint64> deviceNumber = sequences.getDeviceNumber(locationId);
    if (!isGeldigKassanummer(deviceNumber))
        return KassaBonnummer{};
    return KassaBonnummer{deviceNumber, kiesBonnummer(isSatelliteWithHub.isSatelliteWithHub(),
                                                      hubReceiptSequence, locationId, sequences)};
}

std::optional<qint64> kiesOrdernummer(std::optional<qint64> orderNumberOfOrder,
                                      HubOrderSequenceSource* hubOrderSequence,
                                      LokaalOrderSequenceSource* lokaalOrderSequence,
                                      const QString& locationId, DeviceReceiptSequenceRepository& sequences,
                                      std::optional<qint64> receiptNumber) {
    // An order that already has a number keeps it as it is: no source is asked and no counter
    // moves.
    if (orderNumberOfOrder)
        return orderNumberOfOrder;
    if (hubOrderSequence) {
        const std::optional<qint64> fromHub =
            askSafely("hubOrderSequence", [&] { return hubOrderSequence->hubOrderSequence(locationId); });
        if (fromHub) {
            // After a main-register answer of 120 the device's order counter stands at 120 or
            // higher, so that its own numbering does not fall back below it.
            sequences.ensureOrderAtLeast(locationId, *fromHub);
            return fromHub;
        }
    }
    if (lokaalOrderSequence) {
        const std::optional<qint64> local = askSafely(
            "lokaalOrderSequence", [&] { return lokaalOrderSequence->lokaalOrderSequence(locationId); });
        if (local)
            return local;
    }
    // Without any order-number source the sale reuses its receipt number, which can come from the
    // offline series; the series itself is not passed along.
    return receiptNumber;
}

} // namespace venquil
