/*
 * Turns a download outcome into one Dutch support line; reachability is tested first, so an
 * unanswered portal hides any section names.
 */
#include "services/portal_sync/volledige_download_uitkomst.h"

namespace venquil {

QString VolledigeDownloadUitkomst::supportDetail() const {
    if (!bereikt)
        return QStringLiteral("Portal niet bereikbaar (pending-exports gaf geen antwoord).");
    if (!nietOpgehaald.isEmpty())
        return QStringLiteral("Niet opgehaald: ") + nietOpgehaald.join(QStringLiteral(", "));
    return QStringLiteral("Alle secties opgehaald.");
}

} // namespace venquil
