#pragma once

// The attract screen over a sales screen left alone: a slideshow of the configured images, or the animated
// branding screen when there are none, with a pulsing hint. The model cycles the slides and loads their
// images through a small loader; when the screensaver comes up and goes is the sales screen's business.

#include "core/settings/kiosk_screensaver_config.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <map>
#include <memory>

namespace venquil {

// The hint at the bottom: "Tik om te bestellen" on a kiosk, else "Raak het scherm aan om verder te gaan".
QString kioskScreensaverHint(bool kioskDevice);
// The slide period: the configured seconds, at least 1 s.
int kioskSlideIntervalMs(int slideDurationSeconds);
// The slide to show once the list has `count` items: the current one while it exists, else the first.
int kioskSlideIndexWithin(int index, int count);
// The hint's pulse and the branding's breath, each from 0 to 1 and back in `halfPeriodMs` each way.
constexpr int kKioskHintHalfPeriodMs = 1200;
constexpr int kKioskBrandingHalfPeriodMs = 2600;
// The pulses are stepped by a timer at this interval (ten steps a second), not redrawn every frame.
constexpr int kKioskPulseStepMs = 100;
// The pulses run for about a minute after the screensaver came up, then the screen stands still (the
// branding sharp and at its size, the hint at full strength) and draws nothing until it is touched: a
// register may sit on its screensaver for hours. The branding ends after twelve breaths, the hint at the top
// of its 26th pulse, so neither jumps.
constexpr qint64 kKioskBrandingEndMs = 12 * 2 * kKioskBrandingHalfPeriodMs;
constexpr qint64 kKioskHintEndMs = 25 * 2 * kKioskHintHalfPeriodMs + kKioskHintHalfPeriodMs;
constexpr qint64 kKioskPulsesEndMs =
    kKioskBrandingEndMs > kKioskHintEndMs ? kKioskBrandingEndMs : kKioskHintEndMs;
// The pulse at `elapsedMs`: an ease-in-out curve from 0 up to 1 over `halfPeriodMs`, then back down.
double kioskPulseAt(qint64 elapsedMs, int halfPeriodMs);
// The hint's opacity and the branding's phase `elapsedMs` after the screensaver came up.
double kioskHintOpacityAt(qint64 elapsedMs);
double kioskBrandingPhaseAt(qint64 elapsedMs);
// The folders the screensaver may read images from: the application's own folder.
QStringList kioskScreensaverAppFolders();
// A slide address may be loaded: http(s), or a local file inside one of `appFolders` (after resolving links
// and "..").
bool kioskSlideUrlAllowed(const QUrl& url, const QStringList& appFolders);
// The branding image "assets/branding/screensaver.png" in the application's folder; empty when missing.
QUrl kioskBrandingSource();

// Loads a slide image; the future fails when the image cannot be had.
class KioskSlideImageLoader {
public:
    virtual ~KioskSlideImageLoader() = default;
    virtual QFuture<QImage> load(const QUrl& url) = 0;
};

// Over the network (http, https) or from the application's folders, at most kMaxBytes per image; images
// once loaded stay in a cache of the process.
class DefaultKioskSlideImageLoader : public KioskSlideImageLoader {
public:
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;
    QFuture<QImage> load(const QUrl& url) override;
};

class KioskScreensaverModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The stored configuration text (JSON); unreadable text gives the defaults.
    Q_PROPERTY(QString configJson READ configJson WRITE setConfigJson NOTIFY configChanged)
    Q_PROPERTY(int index READ index NOTIFY indexChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY configChanged)
    Q_PROPERTY(bool brandingOnly READ brandingOnly NOTIFY configChanged)
    Q_PROPERTY(bool slideTimerActive READ slideTimerActive NOTIFY configChanged)
    // Grows whenever a slide image arrived or failed.
    Q_PROPERTY(int imagesRevision READ imagesRevision NOTIFY imagesChanged)
    Q_PROPERTY(QUrl brandingSource READ brandingSource CONSTANT)
    Q_PROPERTY(int crossFadeMs READ crossFadeMs CONSTANT)
    // The overlay is on screen: the pulses start when it comes up and step only while it shows.
    Q_PROPERTY(bool onScreen READ onScreen WRITE setOnScreen NOTIFY onScreenChanged)
    // The hint's opacity and the branding's phase (0: sharp and at its size, 1: soft and 2.5 % larger).
    Q_PROPERTY(double hintOpacity READ hintOpacity NOTIFY hintOpacityChanged)
    Q_PROPERTY(double brandingPhase READ brandingPhase NOTIFY brandingPhaseChanged)

public:
    explicit KioskScreensaverModel(QObject* parent = nullptr);
    ~KioskScreensaverModel() override;

    // The loader every model uses (default: DefaultKioskSlideImageLoader); tests put in their own.
    static void setSharedLoader(std::shared_ptr<KioskSlideImageLoader> loader);

    QString configJson() const { return _configJson; }
    void setConfigJson(const QString& json);
    void setConfig(const KioskScreensaverConfig& config);
    const KioskScreensaverConfig& config() const { return _config; }

    int index() const { return _index; }
    int itemCount() const { return static_cast<int>(_config.items.size()); }
    bool brandingOnly() const { return _config.items.isEmpty(); }
    bool slideTimerActive() const { return _slideTimer.isActive(); }
    int slideTimerIntervalMs() const { return _slideTimer.interval(); }
    int imagesRevision() const { return _imagesRevision; }
    QUrl brandingSource() const { return kioskBrandingSource(); }
    static int crossFadeMs() { return 700; }
    bool onScreen() const { return _onScreen; }
    void setOnScreen(bool on);
    // The pulses still step (the first minute on screen).
    bool pulsing() const { return _pulseTimer.isActive(); }
    double hintOpacity() const { return _hintOpacity; }
    double brandingPhase() const { return _brandingPhase; }
    int pulseStepIntervalMs() const { return _pulseTimer.interval(); }

    // Whether slide `index` has its image (otherwise the branding screen stands in its place).
    Q_INVOKABLE bool slideReady(int index) const;
    QImage slideImage(int index) const;
    // A tap anywhere.
    Q_INVOKABLE void dismiss();
    // One tick of the slide timer: the next slide, after the last the first.
    void nextSlide();
    // One step of the pulses: their values at `elapsedMs` since the overlay came up; at the end they stop.
    void stepPulses(qint64 elapsedMs);

Q_SIGNALS:
    void configChanged();
    void indexChanged();
    void imagesChanged();
    void dismissRequested();
    void onScreenChanged();
    void hintOpacityChanged();
    void brandingPhaseChanged();

private:
    void startSlideTimer();
    void loadImages();

    QString _configJson;
    KioskScreensaverConfig _config;
    int _index = 0;
    QTimer _slideTimer;
    std::map<QString, QImage> _images; // by url; loaded ones only
    int _imagesRevision = 0;
    bool _onScreen = false;
    QTimer _pulseTimer;
    QElapsedTimer _pulseClock;
    double _hintOpacity = 0;
    double _brandingPhase = 0;
};

} // namespace venquil
