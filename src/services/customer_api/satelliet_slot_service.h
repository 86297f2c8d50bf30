#pragma once

// Asks the portal for the register number ("slot") of an extra register at this location.

#include "core/runtime/owner_guard.h"
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace venquil {

class CustomerApiClient;

enum class SlotAanvraagUitkomst { toegekend, vol, onbekend };

struct SatellietSlotAanvraag {
    std::optional<int> kassanummer;
    // The register name the portal gave (trimmed), none when blank.
    std::optional<QString> naam;
    std::optional<QString> melding;
    SlotAanvraagUitkomst uitkomst = SlotAanvraagUitkomst::onbekend;
};

class SatellietSlotService {
public:
    static constexpr const char* kPath = "/customer/v1/device/satellite-slot";

    // Both getters are read at every request; a client of none means no request.
    SatellietSlotService(std::function<CustomerApiClient*()> client, std::function<QString()> locationId);

    // Never throws: without a client or on any failure the outcome is `onbekend` without a number; a 409
    // answer is `vol`.
    QCoro::Task<SatellietSlotAanvraag> vraagAan(QString deviceId, QString label);

private:
    std::function<CustomerApiClient*()> _client;
    std::function<QString()> _locationId;

private:
    // Ends the awaits of this object's coroutines when it goes (core/runtime/owner_guard.h).
    AsyncLifetime _lifetime;
};

} // namespace venquil
