#pragma once

// Downloading an image the portal names (a receipt logo; later also advert images) into a file, safely: only
// https addresses that do not point at this network's own machines by a literal address, or the portal's
// own address (its scheme, host and port); redirects checked the same way, at most five; the whole download
// within its time limit and size cap; only bytes that begin like an image are written, through a save file,
// so a failed download never destroys the previous file. No portal headers are sent.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <qcorotask.h>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

namespace venquil {

struct PortalImageDownloadRules {
    QUrl portalBase; // the customer API's address
    std::chrono::milliseconds timeout{30'000};
    qint64 maxBytes = 5 * 1024 * 1024;
    int maxRedirects = 5;
};

// Whether the address may be fetched: https to a host that is not a literal loopback, private, link-local or
// unspecified IP address, or exactly the portal's scheme, host and port.
bool portalImageAddressAllowed(const QUrl& url, const QUrl& portalBase);

// Whether the bytes begin with the signature of a PNG, JPEG, GIF, WebP or BMP image.
bool hasImageSignature(const QByteArray& bytes);

// The image at `url` (after redirects), or none: refused address, no answer, a status other than 200, too
// slow, too large, or no image. Never throws.
QCoro::Task<std::optional<QByteArray>> downloadPortalImage(QNetworkAccessManager& network, QUrl url,
                                                           PortalImageDownloadRules rules);

// Downloads the image and writes it to `path` (its folder created); the path, or none when nothing was
// written (the previous file then stays as it was).
QCoro::Task<std::optional<QString>> downloadPortalImageTo(QNetworkAccessManager& network, QUrl url,
                                                          PortalImageDownloadRules rules, QString path);

} // namespace venquil
