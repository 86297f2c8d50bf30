#pragma once

// The e-mail settings of a location as the cloud portal holds them (report recipients and sender, subject
// templates, texts and logo of e-mailed receipts). The device keeps no copy.

#include "core/json/qt_json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace venquil {

struct LocationEmailSettings {
    std::optional<QString> reportFromName;
    std::optional<QString> reportReplyTo;
    QStringList reportDefaultRecipients;
    std::optional<QString> reportSubjectTemplate;
    std::optional<QString> receiptSubjectTemplate;
    std::optional<QString> receiptIntroText;
    std::optional<QString> receiptFooterText;
    std::optional<QString> logoUrl;

    // Every text absent, no recipients: settings that were not fetched.
    static LocationEmailSettings empty() { return {}; }

    // A missing key or null is an absent text; a key holding anything but a text throws
    // std::invalid_argument. Recipients are the text items of a list, others dropped.
    static LocationEmailSettings fromJson(const Json& object);
    // All eight keys in their fixed order; absent texts as null.
    Json toJson() const;

    bool operator==(const LocationEmailSettings&) const = default;
};

// True when the trimmed tenant id is a UUID text (8-4-4-4-12 hexadecimal digits); only such a tenant is
// linked to the portal itself and talks to the customer API.
bool heeftCloudTenant(const QString& tenantId);

// True for the business a register gives itself without a portal (the first-start form and the
// demonstration register: "lokaal-<install code>"); such a register makes no cloud calls.
bool isLocalBusinessTenant(const QString& tenantId);

} // namespace venquil
