/*
 * Edits the card-payment preferences by copying and converts the per-method provider overrides to
 * and from JSON text. Each editing method works on a copy of the object and returns it, so the
 * original stays unchanged and the caller must keep the result. Overrides live in a list of pairs
 * that is searched linearly, and the code that adds to it keeps at most one entry per payment
 * method.
 */
#include "core/settings/venquil_pin_integration_prefs.h"

#include "core/domain/record_copy.h"
#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <algorithm>

namespace venquil {

VenquilPinIntegrationPrefs VenquilPinIntegrationPrefs::copyWith(const Changes& changes) const {
    VenquilPinIntegrationPrefs copy = *this;
    replaceIfGiven(copy.electronicProviderCode, changes.electronicProviderCode);
    replaceIfGiven(copy.mspTerminalId, changes.mspTerminalId);
    replaceIfGiven(copy.mspTerminalLabel, changes.mspTerminalLabel);
    replaceIfGiven(copy.ccvItsConfigJson, changes.ccvItsConfigJson);
    replaceIfGiven(copy.mspApp2AppPackage, changes.mspApp2AppPackage);
    replaceIfGiven(copy.vivaTerminalId, changes.vivaTerminalId);
    replaceIfGiven(copy.paymentMethodProviderOverrides, changes.paymentMethodProviderOverrides);
    // This runs after the replacements, so an id given in the same call is dropped as well. An
    // absent field in the changes means "keep", so without this flag a copy could not lose its
    // terminal id.
    if (changes.clearVivaTerminal)
        copy.vivaTerminalId.reset();
    return copy;
}

std::optional<QString> VenquilPinIntegrationPrefs::paymentMethodProviderMapJson() const {
    if (!paymentMethodProviderOverrides || paymentMethodProviderOverrides->empty())
        return std::nullopt;
    Json object = Json::object();
    for (const auto& [methodId, providerCode] : *paymentMethodProviderOverrides)
        object[methodId.toStdString()] = providerCode.toStdString();
    return QString::fromStdString(object.dump());
}

VenquilPinIntegrationPrefs
VenquilPinIntegrationPrefs::withProviderOverride(const QString& paymentMethodId,
                                                 const std::optional<QString>& providerCode) const {
    ProviderOverrideMap map = paymentMethodProviderOverrides.value_or(ProviderOverrideMap{});
    // Only the first entry with this id is found. Changing it in place keeps its position, while a
    // new id goes to the end.
    auto entry =
        std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == paymentMethodId; });
    if (providerCode && !providerCode->isEmpty()) {
        if (entry != map.end())
            entry->second = *providerCode;
        else
            map.emplace_back(paymentMethodId, *providerCode);
    } else if (entry != map.end()) {
        map.erase(entry);
    }
    VenquilPinIntegrationPrefs copy = *this;
    // Removing the last override makes the whole field absent, not an empty map, because the
    // defaulted operator== treats those two as different.
    if (map.empty())
        copy.paymentMethodProviderOverrides.reset();
    else
        copy.paymentMethodProviderOverrides = std::move(map);
    return copy;
}

std::optional<ProviderOverrideMap>
VenquilPinIntegrationPrefs::parseProviderMapJson(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const Json decoded = parsePeerJson(*text);
    // The text "{}" passes this check and yields a present but empty map, which
    // paymentMethodProviderMapJson again writes as absent.
    if (!decoded.is_object())
        return std::nullopt;
    ProviderOverrideMap map;
    for (const auto& [key, value] : decoded.items()) {
        // A string is taken without its JSON quotes; other values keep their JSON spelling, so 12
        // becomes "12" and null becomes "null".
        const std::string valueText = value.is_string() ? value.get<std::string>() : value.dump();
        map.emplace_back(QString::fromStdString(key), QString::fromStdString(valueText));
    }
    return map;
}

bool VenquilPinIntegrationPrefs::isMultisafepay(const std::optional<QString>& code) {
    return code && (*code == QLatin1String("multisafepay") || *code == QLatin1String("multisafepay_qr") ||
                    *code == QLatin1String("msp_app2app"));
}

} // namespace venquil
