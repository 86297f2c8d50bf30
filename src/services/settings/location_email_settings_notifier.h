#pragma once

// State holder of the e-mail settings panel: fetches the location's e-mail settings from the customer API
// when first built, and sends them back on save.

#include "services/email/location_email_settings_client.h"

#include <QObject>
#include <QStringList>

#include <memory>

namespace venquil {

class LocationEmailSettingsNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString reportFromName READ reportFromName NOTIFY changed)
    Q_PROPERTY(QString reportReplyTo READ reportReplyTo NOTIFY changed)
    Q_PROPERTY(QStringList reportDefaultRecipients READ reportDefaultRecipients NOTIFY changed)
    Q_PROPERTY(QString reportSubjectTemplate READ reportSubjectTemplate NOTIFY changed)
    Q_PROPERTY(QString receiptSubjectTemplate READ receiptSubjectTemplate NOTIFY changed)
    Q_PROPERTY(QString receiptIntroText READ receiptIntroText NOTIFY changed)
    Q_PROPERTY(QString receiptFooterText READ receiptFooterText NOTIFY changed)
    Q_PROPERTY(QString logoUrl READ logoUrl NOTIFY changed)

public:
    LocationEmailSettingsNotifier(std::shared_ptr<const LocationEmailSettingsClient> client,
                                  PosDeviceIdentity identity, QObject* parent = nullptr);

    // Loading until the first fetch returns; then the settings (the empty ones when the fetch failed).
    bool isLoading() const { return _loading; }
    const LocationEmailSettings& value() const { return _value; }

    // Fetches and holds the result; never fails.
    QCoro::Task<LocationEmailSettings> build();
    // Sends the settings; on success they become the value, on failure the value stays and the error
    // (see LocationEmailSettingsClient::save) reaches the caller.
    QCoro::Task<void> save(LocationEmailSettings settings);

    // A new device identity (new dependency holder): fetch again.
    void setIdentity(const PosDeviceIdentity& identity);

    QString reportFromName() const { return _value.reportFromName.value_or(QString()); }
    QString reportReplyTo() const { return _value.reportReplyTo.value_or(QString()); }
    QStringList reportDefaultRecipients() const { return _value.reportDefaultRecipients; }
    QString reportSubjectTemplate() const { return _value.reportSubjectTemplate.value_or(QString()); }
    QString receiptSubjectTemplate() const { return _value.receiptSubjectTemplate.value_or(QString()); }
    QString receiptIntroText() const { return _value.receiptIntroText.value_or(QString()); }
    QString receiptFooterText() const { return _value.receiptFooterText.value_or(QString()); }
    QString logoUrl() const { return _value.logoUrl.value_or(QString()); }

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<const LocationEmailSettingsClient> _client;
    PosDeviceIdentity _identity;
    LocationEmailSettings _value;
    bool _loading = true;
    quint64 _generation = 0; // a fetch for an older identity does not overwrite a newer one
};

} // namespace venquil
