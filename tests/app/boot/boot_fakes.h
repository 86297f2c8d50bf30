/*
 * Lets a boot run without real storage or real shell dependencies, and lets the test read
 * afterwards what was handed over. The factory from fakeHolderFactory notes its arguments in a
 * shared HolderRecord and returns a FakeShellHolder that writes later calls into the same record.
 * Because the test shares ownership of that record, it can still be read after the holder is
 * destroyed. HolderBehaviour fixes beforehand what the holder answers and whether it throws.
 */
#pragma once

// Small stand-ins for the boot tests: a registration store in memory and a dependency holder that records
// what the boot gives it.

#include "app/boot/boot_shell_holder.h"
#include "app/boot/device_registration.h"
#include "core/diagnostics/pilot_diag.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace venquil::boot_testing {

class FakeRegistrationStore final : public DeviceRegistrationStore {
public:
    std::optional<QString> installCode;
    DeviceRegistration registration;
    bool failSave = false;
    int saves = 0;
    // Counts every write, also one with the same code, so a test can tell a code that was read
    // back from one written again.
    int installCodeWrites = 0;

    std::optional<QString> readInstallCode() override { return installCode; }
    void writeInstallCode(const QString& code) override {
        ++installCodeWrites;
        installCode = code;
    }
    DeviceRegistration load() override { return registration; }
    void save(const DeviceRegistration& r) override {
        // Thrown before anything changes: a failed save leaves both the count and the stored
        // registration as they were. Writing the install code is not affected by failSave.
        if (failSave)
            throw std::runtime_error("opslag niet beschikbaar");
        ++saves;
        registration = r;
    }
};

// What happened to the fake holders of one test.
struct HolderRecord {
    int built = 0;
    // Raised by the holder's destructor, while `built` is raised by the factory: built 2 and
    // destroyed 1 means one holder is still alive.
    int destroyed = 0;
    QString tenantId;
    QString locationId;
    QString deviceId;
    std::optional<QString> deviceLabel;
    std::optional<BootGiftCardSettings> giftCards;
    std::optional<ShellStartValues> startValues;
    // The outer optional tells whether the names were applied at all, the inner ones whether each
    // name was given. A call with two absent names still leaves a filled pair.
    std::optional<std::pair<std::optional<QString>, std::optional<QString>>> laterNames;
    int backupFetches = 0;
};

struct HolderBehaviour {
    bool portalSync = false;
    std::optional<QString> printerBackup;
    bool failStartValues = false;
};

class FakeShellHolder final : public BootShellHolder {
public:
    FakeShellHolder(std::shared_ptr<HolderRecord> record, HolderBehaviour behaviour)
        : _record(std::move(record)), _behaviour(std::move(behaviour)) {}
    ~FakeShellHolder() override { ++_record->destroyed; }

    QString tenantId() const override { return _record->tenantId; }
    QString locationId() const override { return _record->locationId; }
    QString deviceId() const override { return _record->deviceId; }
    bool hasPortalSync() const override { return _behaviour.portalSync; }
    // A QCoro task starts at once and nothing is awaited here, so the count is up and the answer
    // ready when the call returns.
    QCoro::Task<std::optional<QString>> fetchPrinterConfigBackup() override {
        ++_record->backupFetches;
        co_return _behaviour.printerBackup;
    }
    void applyGiftCardSettings(const BootGiftCardSettings& settings) override {
        _record->giftCards = settings;
    }
    void applyStartValues(const ShellStartValues& values) override {
        // Throws before recording, so startValues stays empty after a failed call.
        if (_behaviour.failStartValues)
            throw std::runtime_error("instellingen publiceren mislukt");
        _record->startValues = values;
    }
    void applyLocationNames(const std::optional<QString>& companyName,
                            const std::optional<QString>& locationName) override {
        _record->laterNames = std::make_pair(companyName, locationName);
    }
    PosShellDependencies* dependencies() override { return nullptr; }

private:
    std::shared_ptr<HolderRecord> _record;
    HolderBehaviour _behaviour;
};

inline BootShellHolderFactory fakeHolderFactory(std::shared_ptr<HolderRecord> record,
                                                HolderBehaviour behaviour = {}) {
    // Each call shares the one record but copies the behaviour. A second holder overwrites the
    // ids, and since the holders read their ids from the record, an earlier one then reports the
    // new ids too.
    return
        [record, behaviour](AppDatabase&, const QString& deviceId, const std::optional<QString>& deviceLabel,
                            const QString& locationId, const QString& tenantId,
                            PrintEventPublisher&) -> std::unique_ptr<BootShellHolder> {
            ++record->built;
            record->tenantId = tenantId;
            record->locationId = locationId;
            record->deviceId = deviceId;
            record->deviceLabel = deviceLabel;
            return std::make_unique<FakeShellHolder>(record, behaviour);
        };
}

// The diagnostic lines logged since the last clear that contain `part`.
inline QStringList loggedLines(const QString& part) {
    QStringList lines;
    for (const auto& entry : PilotDiag::recent()) {
        if (entry.message.contains(part))
            lines.append(entry.message);
    }
    return lines;
}

} // namespace venquil::boot_testing
