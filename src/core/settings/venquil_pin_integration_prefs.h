#pragma once

// The device's choice of card-payment ("PIN") integration: the provider, the terminal ids per kind of
// provider, and per payment method an optional provider that overrides the device's choice.

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

// Payment method id -> provider code, in insertion order (so the stored JSON keeps its key order).
using ProviderOverrideMap = std::vector<std::pair<QString, QString>>;

struct VenquilPinIntegrationPrefs {
    // "manual" (a separate terminal, confirmed by the operator) until the stored choice is loaded; the
    // internal demonstration provider "mock_async" only on the demonstration register.
    std::optional<QString> electronicProviderCode = QStringLiteral("manual");
    std::optional<QString> mspTerminalId;
    std::optional<QString> mspTerminalLabel;
    std::optional<QString> ccvItsConfigJson;
    std::optional<QString> mspApp2AppPackage;
    std::optional<QString> vivaTerminalId;
    std::optional<ProviderOverrideMap> paymentMethodProviderOverrides;

    struct Changes {
        std::optional<QString> electronicProviderCode;
        std::optional<QString> mspTerminalId;
        std::optional<QString> mspTerminalLabel;
        std::optional<QString> ccvItsConfigJson;
        std::optional<QString> mspApp2AppPackage;
        std::optional<QString> vivaTerminalId;
        std::optional<ProviderOverrideMap> paymentMethodProviderOverrides;
        bool clearVivaTerminal = false; // wins over a given vivaTerminalId
    };

    // Given fields replace, absent ones stay.
    VenquilPinIntegrationPrefs copyWith(const Changes& changes) const;

    // The overrides as a JSON object text; absent when there are none (map absent or empty).
    std::optional<QString> paymentMethodProviderMapJson() const;

    // A copy with the method's override set to the code, or removed when the code is absent or empty.
    VenquilPinIntegrationPrefs withProviderOverride(const QString& paymentMethodId,
                                                    const std::optional<QString>& providerCode) const;

    // The override map of a JSON object text (values in their text form); absent for a blank text or
    // anything that is not a JSON object.
    static std::optional<ProviderOverrideMap> parseProviderMapJson(const std::optional<QString>& text);

    // "multisafepay", "multisafepay_qr" and "msp_app2app".
    static bool isMultisafepay(const std::optional<QString>& code);

    bool operator==(const VenquilPinIntegrationPrefs&) const = default;
};

} // namespace venquil
