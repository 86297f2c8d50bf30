#pragma once

// Fetches the location's signage design and its media from the cloud customer API at start and every
// 600 seconds, and keeps them in the design store, so shop screens keep playing offline. Without a customer
// API client (a register without a portal registration) nothing is ever fetched. One pull at a time.
// Event loop only.

#include <QByteArray>
#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QNetworkAccessManager;

namespace venquil {

class CustomerApiClient;
class SignageDesignStore;

class SignageDesignSyncService : public QObject {
    Q_OBJECT
public:
    static constexpr int kPullIntervalSeconds = 600;
    static constexpr int kDownloadTimeoutMs = 180'000;
    static constexpr qint64 kMaxMediaBytes = 100LL * 1024 * 1024;
    static constexpr const char* kConfigPath = "/customer/v1/device/signage/config";
    static constexpr const char* kMediaPath = "/customer/v1/device/signage/media";

    // `client` may be null; it and `store` must outlive the service.
    SignageDesignSyncService(CustomerApiClient* client, QString locationId, SignageDesignStore& store,
                             QObject* parent = nullptr);
    ~SignageDesignSyncService() override;

    // Pulls at once and then every 600 s; nothing without a client.
    void start();
    // Ends the pulls (a running one finishes without effect on the timer).
    void stop();
    bool running() const { return _timer.isActive(); }

    // True when a new design was stored.
    QCoro::Task<bool> pullOnce();
    // Downloads the listed media that are missing and deletes the unlisted ones, only after a good list.
    // Throws std::invalid_argument for a "mediaId" or "url" that is not a text.
    QCoro::Task<void> syncMedia();

    // The extension of a media address: after the last "." of its path, lower case, 2 to 5 letters or
    // digits; empty when there is none.
    static QString mediaExtension(const QString& url);

private:
    QCoro::Task<bool> download(QString url, QString target);
    QMap<QByteArray, QByteArray> locationHeaders() const;

    CustomerApiClient* _client;
    QString _locationId;
    SignageDesignStore& _store;
    std::unique_ptr<QNetworkAccessManager> _network;
    QTimer _timer;
    bool _pulling = false;
};

} // namespace venquil
