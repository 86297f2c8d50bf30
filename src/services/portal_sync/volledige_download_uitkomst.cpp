#include "services/portal_sync/volledige_download_uitkomst.h"

namespace venquil {

QString VolledigeDownloadUitkomst::supportDetail() const {
    if (!portalAntwoordde)
        return QStringLiteral("Portal niet bereikbaar (pending-exports gaf geen antwoord).");
    if (!ontbrekendeSecties.isEmpty())
        return QStringLiteral("Niet opgehaald: ") + ontbrekendeSecties.join(QStringLiteral(", "));
    return QStringLiteral("Alle secties opgehaald.");
}

} // namespace venquil
