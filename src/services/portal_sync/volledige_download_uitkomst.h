#pragma once

// The outcome of a complete download of all master-data sections from the portal.

#include <QString>
#include <QStringList>

namespace venquil {

struct VolledigeDownloadUitkomst {
    // The portal answered the pending-exports request.
    bool bereikt = true;
    // The sections not fetched or not applied, in the pull order.
    QStringList nietOpgehaald;

    // "Portal niet bereikbaar (pending-exports gaf geen antwoord).", "Niet opgehaald: a, b" or
    // "Alle secties opgehaald.".
    QString supportDetail() const;

    bool operator==(const VolledigeDownloadUitkomst&) const = default;
};

} // namespace venquil
