#pragma once

// The kitchen screens a register forwards order tickets to, and the pieces of the kitchen screen link the
// forwarding uses: which lines a screen gets and the sender through the main register.

#include "core/domain/print_entries.h"
#include "core/domain/sales/order_entries.h"
#include "core/json/qt_json.h"

#include <QString>

#include <map>
#include <vector>

namespace venquil {

struct KdsScherm {
    QString key; // "k1" for the screen of the single-host setting
    QString name;
    QString host; // trimmed
    qint64 port = 9100;
    bool viaHub = false; // reached through the main register

    // Through the main register, or a host and a port above 0.
    bool isBruikbaar() const;

    bool operator==(const KdsScherm&) const = default;
};

struct KdsForwardConfig {
    bool enabled = false;
    QString host; // the single-host setting from before screen lists
    qint64 port = 9100;
    std::vector<KdsScherm> schermen;

    // Enabled, and a usable screen in the list or a usable single host.
    bool isUsable() const;
    // The usable screens of the list; without any, the single host as screen "k1" "Keukenscherm".
    std::vector<KdsScherm> effectieveSchermen() const;

    bool operator==(const KdsForwardConfig&) const = default;
};

// Whether any category names a kitchen screen.
bool ergensSchermGekozen(const std::vector<PrintCategoryEntry>& categories);

// The top-level lines whose product's category names the screen, and their children, in input order.
std::vector<OrderLineEntry> regelsVoorScherm(const std::vector<OrderLineEntry>& lines,
                                             const std::map<QString, PrintCategoryEntry>& categoryByProductId,
                                             const QString& screenKey);

// Sends tickets to screens reached through the main register, buffering and retrying what the main
// register does not take. Never throws.
class KdsHubPostbus {
public:
    virtual ~KdsHubPostbus() = default;
    // True when the main register took the ticket now.
    virtual bool verstuur(const QString& documentId, const QString& screenKey, const Json& ticket) = 0;
};

} // namespace venquil
