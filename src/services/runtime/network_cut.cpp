/*
 * Stops network work early, by aborting unfinished replies or raising a one-time flag.
 */
#include "services/runtime/network_cut.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace venquil {

void abortUnfinishedReplies(QNetworkAccessManager& network) {
    for (QNetworkReply* reply : network.findChildren<QNetworkReply*>())
        if (!reply->isFinished())
            reply->abort();
}

NetworkCut::NetworkCut(QObject* parent) : QObject(parent) {}

void NetworkCut::cut() {
    if (_cut)
        return;
    // Set before the emit, so slots already see isCut() true.
    _cut = true;
    Q_EMIT cutNow();
}

} // namespace venquil
