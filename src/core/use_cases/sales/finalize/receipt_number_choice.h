#pragma once

// The numbers a sale carries: the register number, the receipt number with its optional offline series
// "kassa", and the order number. Numbers come from the main register when it answers, else from the
// device's own counters. Everything here runs inside the sale's database job; the main-register sources
// block there (with their own time-out) and give none when the main register does not answer.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace venquil {

class DeviceReceiptSequenceRepository;

// The chosen receipt number.
struct Bonnummer {
    qint64 nummer = 0;
    std::optional<QString> reeks; // "kassa" for the offline series, else none

    bool operator==(const Bonnummer&) const = default;
};

// Whether this device is a satellite with a configured main-register address.
class SatelliteWithHubSource {
public:
    virtual ~SatelliteWithHubSource() = default;
    virtual bool isSatelliteWithHub() = 0;
};

// The next receipt number of a location from the main register (its own counter on the main register,
// a request to it on a satellite); none elsewhere and when it does not answer.
class HubReceiptSequenceSource {
public:
    virtual ~HubReceiptSequenceSource() = default;
    virtual std::optional<qint64> hubReceiptSequence(const QString& locationId) = 0;
};

// The next order number of a location from the main register, from the configured start value; none
// elsewhere and when it does not answer.
class HubOrderSequenceSource {
public:
    virtual ~HubOrderSequenceSource() = default;
    virtual std::optional<qint64> hubOrderSequence(const QString& locationId) = 0;
};

// The next order number of the device's own order counter; none on a device that has a main register and
// when the counter fails.
class LokaalOrderSequenceSource {
public:
    virtual ~LokaalOrderSequenceSource() = default;
    virtual std::optional<qint64> lokaalOrderSequence(const QString& locationId) = 0;
};

// Register numbers 1 to 999 are valid; any other number (or none) means the device numbers no receipts.
bool isGeldigKassanummer(std::optional<qint64> deviceNumber);

// Numbers handed out by another register or by a source are used only from 1 up to this bound; anything
// else counts as no answer, so that a stray reply can never push the device's counters out of range.
inline constexpr qint64 hoogsteUitgegevenNummer = 999'999'999;

// The receipt number: the main register's number (the device's receipt counter raised to it), else on a
// satellite the next number of the offline series "kassa", else the next number of the device's own
// counter. Errors of the main-register source count as no answer; errors of the device's counters
// propagate (they abort the sale).
Bonnummer kiesBonnummer(bool isSatelliteWithHub, HubReceiptSequenceSource& hubReceiptSequence,
                        const QString& locationId, DeviceReceiptSequenceRepository& sequences);

// The register number of a location and, only when it is valid, the receipt number chosen by
// kiesBonnummer. An invalid register number gives neither (and kiesBonnummer is not asked).
struct KassaBonnummer {
    std::optional<qint64> deviceNumber;
    std::optional<Bonnummer> bonnummer;

    bool operator==(const KassaBonnummer&) const = default;
};
KassaBonnummer kiesKassaBonnummer(SatelliteWithHubSource& isSatelliteWithHub,
                                  HubReceiptSequenceSource& hubReceiptSequence, const QString& locationId,
                                  DeviceReceiptSequenceRepository& sequences);

// The order number, first that applies: the order's own number; the main register's number (the device's
// order counter raised to it); the device's own order counter; the receipt number (possibly none). A source
// that is not given is skipped; a failing source counts as giving none.
std::optional<qint64> kiesOrdernummer(std::optional<qint64> orderNumberOfOrder,
                                      HubOrderSequenceSource* hubOrderSequence,
                                      LokaalOrderSequenceSource* lokaalOrderSequence,
                                      const QString& locationId, DeviceReceiptSequenceRepository& sequences,
                                      std::optional<qint64> receiptNumber);

} // namespace venquil
