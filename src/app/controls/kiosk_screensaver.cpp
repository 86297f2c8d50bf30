/*
 * Turns a configuration into a cycling slide index, a set of decoded images and two pulse values,
 * and announces their changes by signals. setConfig drives the slides: it restarts the timer where
 * needed, and loadImages starts a coroutine for each url without an image, whose callback fills
 * _images and raises the revision. The default loader checks the address, then looks in a cache
 * shared by the process, then reads the file on the spot or starts a download. The pulses run
 * apart from this: setOnScreen starts a clock, and stepPulses derives both values from the elapsed
 * time, so a late tick causes no drift.
 */
#include "kiosk_screensaver.h"

#include "core/diagnostics/pilot_diag.h"
#include "services/runtime/task_outcome.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace venquil {

namespace kiosk_screensaver_detail {

// Returned by reference so that setSharedLoader can replace the pointer and loadImages can fill it
// when it is empty.
std::shared_ptr<KioskSlideImageLoader>& sharedLoader() {
    static std::shared_ptr<KioskSlideImageLoader> loader;
    return loader;
}

// Decoded images of this process by address; a handful of slides at most.
QHash<QString, QImage>& imageCache() {
    static QHash<QString, QImage> cache;
    return cache;
}

void remember(const QUrl& url, const QImage& image) {
    QHash<QString, QImage>& cache = imageCache();
    // At 32 entries the whole cache is dropped instead of picking one to evict. Models keep their
    // own QImage in _images, so slides already loaded stay visible.
    if (cache.size() >= 32)
        cache.clear();
    cache.insert(url.toString(), image);
}

QFuture<QImage> failed(const QString& why) {
    QPromise<QImage> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(why.toStdString())));
    promise.finish();
    return promise.future();
}

QFuture<QImage> ready(const QImage& image) {
    QPromise<QImage> promise;
    promise.start();
    promise.addResult(image);
    promise.finish();
    return promise.future();
}

// Created at first use with the application object as parent, so the QCoreApplication must exist
// before the first download.
QNetworkAccessManager& network() {
    static QNetworkAccessManager* manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// The parameters are taken by value because the coroutine outlives the call that started it; its
// copy of the loader pointer keeps the loader alive even if setSharedLoader swaps it meanwhile. A
// failed load and a null image both reach `done` as a null QImage, and a model destroyed during
// the wait gets no call.
QCoro::Task<void> loadOne(QPointer<KioskScreensaverModel> model,
                          std::shared_ptr<KioskSlideImageLoader> loader, QUrl url,
                          std::function<void(const QImage&)> done) {
    auto loading = asOutcome<std::exception>(loader->load(url));
    const TaskOutcome<QImage> image = co_await loading;
    if (!model)
        co_return;
    if (!image || image.value().isNull()) {
        vlog(QStringLiteral("[screensaver] afbeelding niet geladen: ") + url.toDisplayString() +
             (image ? QString() : QStringLiteral(" (") + image.errorMessage() + QStringLiteral(")")));
        done(QImage());
        co_return;
    }
    done(image.value());
}

} // namespace kiosk_screensaver_detail

QString kioskScreensaverHint(bool kioskDevice) {
    return kioskDevice ? QStringLiteral("Tik om te bestellen")
                       : QStringLiteral("Raak het scherm aan om verder te gaan");
}

int kioskSlideIntervalMs(int slideDurationSeconds) {
    return std::max(1, slideDurationSeconds) * 1000;
}

// Folds the time into one period, then eases it. With a half period of 1200, 1500 ms lies 900 ms
// before the end of the period, so t is 0.75 and the result 1 - 0.5 * 0.5 / 2 = 0.875.
double kioskPulseAt(qint64 elapsedMs, int halfPeriodMs) {
    if (halfPeriodMs <= 0 || elapsedMs < 0)
        return 0;
    const qint64 period = 2 * static_cast<qint64>(halfPeriodMs);
    const qint64 within = elapsedMs % period;
    const double t = static_cast<double>(within < halfPeriodMs ? within : period - within) / halfPeriodMs;
    // Ease in and out (quadratic), as the animation curves of the screen do.
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

// The fixed value takes over at 61200 ms, where the pulse itself is just at 1; the branding
// likewise rests at 0 from 62400 ms.
double kioskHintOpacityAt(qint64 elapsedMs) {
    return elapsedMs >= kKioskHintEndMs ? 1 : kioskPulseAt(elapsedMs, kKioskHintHalfPeriodMs);
}

double kioskBrandingPhaseAt(qint64 elapsedMs) {
    return elapsedMs >= kKioskBrandingEndMs ? 0 : kioskPulseAt(elapsedMs, kKioskBrandingHalfPeriodMs);
}

int kioskSlideIndexWithin(int index, int count) {
    return index >= 0 && index < count ? index : 0;
}

QStringList kioskScreensaverAppFolders() {
    return {QCoreApplication::applicationDirPath()};
}

bool kioskSlideUrlAllowed(const QUrl& url, const QStringList& appFolders) {
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
        return !url.host().isEmpty();
    if (scheme != QStringLiteral("file") || !url.host().isEmpty())
        return false;
    // The canonical path has links and ".." resolved and is empty for a file that does not exist,
    // so a missing file is refused here.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (path.isEmpty())
        return false;
    for (const QString& folder : appFolders) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // The added slash keeps a sibling folder from matching: "/opt/app2/a.png" does not start
        // with "/opt/app/".
        if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}

QUrl kioskBrandingSource() {
    for (const QString& folder : kioskScreensaverAppFolders()) {
        const QFileInfo file(QDir(folder).filePath(QStringLiteral("assets/branding/screensaver.png")));
        if (file.isFile())
            return QUrl::fromLocalFile(file.absoluteFilePath());
    }
    return {};
}

QFuture<QImage> DefaultKioskSlideImageLoader::load(const QUrl& url) {
    using namespace kiosk_screensaver_detail;
    if (!kioskSlideUrlAllowed(url, kioskScreensaverAppFolders()))
        return failed(QStringLiteral("adres niet toegestaan"));
    if (const auto cached = imageCache().constFind(url.toString()); cached != imageCache().constEnd())
        return ready(*cached);
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (file.size() > kMaxBytes)
            return failed(QStringLiteral("bestand te groot"));
        if (!file.open(QIODevice::ReadOnly))
            return failed(file.errorString());
        const QImage image = QImage::fromData(file.read(kMaxBytes));
        if (image.isNull())
            return failed(QStringLiteral("geen afbeelding"));
        remember(url, image);
        return ready(image);
    }
    // QPromise cannot be copied, so the finished handler shares ownership of it, which keeps it
    // alive after this function returns.
    auto promise = std::make_shared<QPromise<QImage>>();
    promise->start();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(15'000);
    QNetworkReply* reply = network().get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // The total is -1 while the server gives no length, so the bytes received are tested as
        // well. abort() makes the reply emit finished, and the handler below then fails the
        // promise.
        if (received > kMaxBytes || total > kMaxBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, promise, url] {
        // The reply is still emitting its signal here, so its deletion has to wait for the event
        // loop.
        reply->deleteLater();
        // One byte more than the limit is read so that an oversized body fails the size test below
        // instead of being decoded cut off.
        const QByteArray bytes =
            reply->error() == QNetworkReply::NoError ? reply->read(kMaxBytes + 1) : QByteArray();
        QImage image;
        if (reply->error() == QNetworkReply::NoError && bytes.size() <= kMaxBytes)
            image = QImage::fromData(bytes);
        if (image.isNull()) {
            const QString why =
                reply->error() == QNetworkReply::OperationCanceledError
                    ? QStringLiteral("te groot")
                    : (reply->error() != QNetworkReply::NoError ? reply->errorString()
                                                                : QStringLiteral("geen afbeelding"));
            promise->setException(std::make_exception_ptr(std::runtime_error(why.toStdString())));
        } else {
            remember(url, image);
            promise->addResult(image);
        }
        promise->finish();
    });
    return promise->future();
}

// Wires both timers without starting them: the slide timer waits for a configuration with two or
// more items, the pulse timer for setOnScreen(true).
KioskScreensaverModel::KioskScreensaverModel(QObject* parent) : QObject(parent) {
    connect(&_slideTimer, &QTimer::timeout, this, &KioskScreensaverModel::nextSlide);
    _pulseTimer.setInterval(kKioskPulseStepMs);
    _pulseTimer.setTimerType(Qt::CoarseTimer);
    connect(&_pulseTimer, &QTimer::timeout, this, [this] { stepPulses(_pulseClock.elapsed()); });
}

KioskScreensaverModel::~KioskScreensaverModel() = default;

void KioskScreensaverModel::setSharedLoader(std::shared_ptr<KioskSlideImageLoader> loader) {
    kiosk_screensaver_detail::sharedLoader() = std::move(loader);
}

void KioskScreensaverModel::setConfigJson(const QString& json) {
    // Stored before setConfig, whose configChanged makes bindings read the text again.
    _configJson = json;
    setConfig(KioskScreensaverConfig::fromJson(json));
}

void KioskScreensaverModel::setConfig(const KioskScreensaverConfig& config) {
    // A configuration with the same duration and item count leaves a running timer alone, so
    // applying it again does not delay the next slide. A timer stopped by dismiss() counts as a
    // reason to restart.
    const bool restart = config.slideDurationSeconds != _config.slideDurationSeconds ||
                         config.items.size() != _config.items.size() || !_slideTimer.isActive();
    _config = config;
    const int within = kioskSlideIndexWithin(_index, itemCount());
    // Done before configChanged, which is also the notify signal of slideTimerActive.
    if (restart) {
        _slideTimer.stop();
        startSlideTimer();
    }
    loadImages();
    Q_EMIT configChanged();
    if (within != _index) {
        _index = within;
        Q_EMIT indexChanged();
    }
}

void KioskScreensaverModel::startSlideTimer() {
    if (_config.items.size() < 2)
        return;
    _slideTimer.start(kioskSlideIntervalMs(_config.slideDurationSeconds));
}

void KioskScreensaverModel::nextSlide() {
    // Without this return an empty list would make the modulo below divide by zero.
    if (itemCount() == 0)
        return;
    _index = (_index + 1) % itemCount();
    Q_EMIT indexChanged();
}

void KioskScreensaverModel::loadImages() {
    std::shared_ptr<KioskSlideImageLoader>& shared = kiosk_screensaver_detail::sharedLoader();
    if (!shared)
        shared = std::make_shared<DefaultKioskSlideImageLoader>();
    for (const KioskScreensaverItem& item : _config.items) {
        // Failed urls are not in _images, so the next setConfig tries them again. Images of slides
        // since removed stay, and need no new load when their url comes back.
        if (_images.count(item.url))
            continue;
        const QUrl url(item.url);
        QPointer<KioskScreensaverModel> self(this);
        // The task object may be dropped: a QCoro task starts at once and runs on without it.
        [[maybe_unused]] auto loading =
            kiosk_screensaver_detail::loadOne(self, shared, url, [self, key = item.url](const QImage& image) {
                if (!self)
                    return;
                if (!image.isNull())
                    self->_images[key] = image;
                // Raised for failures too, so that bindings on the revision ask slideReady again.
                ++self->_imagesRevision;
                Q_EMIT self->imagesChanged();
            });
    }
}

bool KioskScreensaverModel::slideReady(int index) const {
    return !slideImage(index).isNull();
}

QImage KioskScreensaverModel::slideImage(int index) const {
    // The index is corrected after configChanged, so a listener may still ask for a slide past the
    // end of a shortened list; it gets a null image.
    if (index < 0 || index >= itemCount())
        return {};
    const auto found = _images.find(_config.items[index].url);
    return found == _images.end() ? QImage() : found->second;
}

void KioskScreensaverModel::setOnScreen(bool on) {
    // Setting the same value again does not restart the pulses; they start over after an off in
    // between.
    if (on == _onScreen)
        return;
    _onScreen = on;
    if (on) {
        _pulseClock.start();
        // Puts the hint and the phase back to 0 at once, since they may still hold values from the
        // last showing.
        stepPulses(0);
        _pulseTimer.start();
    } else {
        _pulseTimer.stop();
    }
    Q_EMIT onScreenChanged();
}

// Ticks seldom fall exactly on the end. One at 62430 ms stops the timer and still goes on to set
// the resting values, hint 1 and phase 0.
void KioskScreensaverModel::stepPulses(qint64 elapsedMs) {
    if (elapsedMs >= kKioskPulsesEndMs)
        _pulseTimer.stop();
    if (const double hint = kioskHintOpacityAt(elapsedMs); hint != _hintOpacity) {
        _hintOpacity = hint;
        Q_EMIT hintOpacityChanged();
    }
    if (const double phase = kioskBrandingPhaseAt(elapsedMs); phase != _brandingPhase) {
        _brandingPhase = phase;
        Q_EMIT brandingPhaseChanged();
    }
}

// Leaves onScreen as it is and just asks for the closing by signal; the owner sets the property.
void KioskScreensaverModel::dismiss() {
    _slideTimer.stop();
    _pulseTimer.stop();
    Q_EMIT dismissRequested();
}

} // namespace venquil
