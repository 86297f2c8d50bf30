/*
 * Fetches the update manifest over HTTP and turns it, together with the running version, into a
 * check result. httpUpdateManifestLoader packs address, network manager and time limit into a
 * loader; check calls its loader and hands the text to evaluateUpdateCheck. A failed load reaches
 * that evaluation as a missing text.
 */
#include "services/update/app_update_service.h"
#include "core/runtime/owner_guard.h"

#include "services/runtime/task_outcome.h"

#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace venquil {

namespace {

constexpr qint64 kMaxManifestBytes = 4 * 1024 * 1024;

QCoro::Task<QByteArray> loadUpdateManifest(QString url, QPointer<QNetworkAccessManager> shared,
                                           int timeoutMs) {
    if (!isAllowedUpdateUrl(url))
        throw UpdateDownloadError("alleen beveiligde (https) adressen zijn toegestaan");
    // Declared before the reply, so it is destroyed after it. An own manager is made only when no
    // shared one was given or the shared one is already gone.
    std::unique_ptr<QNetworkAccessManager> own;
    QNetworkAccessManager* network = shared.data();
    if (!network) {
        own = std::make_unique<QNetworkAccessManager>();
        network = own.get();
    }
    QNetworkRequest request{QUrl(url.trimmed())};
    request.setTransferTimeout(timeoutMs);
    std::unique_ptr<QNetworkReply> reply(network->get(request));
    // The whole exchange is bounded: a peer that drips its answer does not hold the check.
    QTimer whole;
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    whole.start(timeoutMs);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [raw = reply.get()](qint64 received, qint64) {
                         if (received > kMaxManifestBytes)
                             raw->abort();
                     });
    // A reply that has already finished does not signal again, so waiting for it would never end.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await finished;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came, so the network error text is reported. An answer
    // such as 404 passes this test and gives "HTTP 404" below.
    if (reply->error() != QNetworkReply::NoError && status == 0)
        throw UpdateDownloadError(reply->errorString().toStdString());
    if (status != 200)
        throw UpdateDownloadError("HTTP " + std::to_string(status));
    co_return reply->readAll();
}

} // namespace

UpdateManifestLoader httpUpdateManifestLoader(QString url, QNetworkAccessManager* network, int timeoutMs) {
    QPointer<QNetworkAccessManager> shared(network);
    return [url = std::move(url), shared, timeoutMs]() { return loadUpdateManifest(url, shared, timeoutMs); };
}

QCoro::Task<UpdateCheckResult> AppUpdateService::check() const {
    std::optional<QByteArray> text;
    // With an unreadable running version no manifest is requested, and the evaluation gets no
    // text.
    if (AppVersion::tryParse(_runningVersionText)) {
        auto loading = asOutcome(_loader());
        TaskOutcome<QByteArray> loaded = co_await guard(_lifetime, loading);
        if (loaded)
            text = std::move(loaded).value();
    }
    co_return evaluateUpdateCheck(_runningVersionText, text);
}

} // namespace venquil
