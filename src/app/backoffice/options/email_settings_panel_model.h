#pragma once

// View model of the options tab "E-mail rapporten": the location's e-mail settings as the customer API
// keeps them (report sender, reply-to and fixed recipients; logo, subject and texts of receipt e-mails).
// A record delivered by the settings holder replaces the fields, except the record this panel saved.

#include "app/backoffice/options/options_page_model.h"
#include "core/settings/location_email_settings.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace venquil {

class LocationEmailSettingsNotifier;

class EmailSettingsPanelModel : public OptionsPanelModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString fromName READ fromName WRITE setFromName NOTIFY changed)
    Q_PROPERTY(QString replyTo READ replyTo WRITE setReplyTo NOTIFY changed)
    Q_PROPERTY(QString newRecipient READ newRecipient WRITE setNewRecipient NOTIFY changed)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY changed)
    Q_PROPERTY(QString intro READ intro WRITE setIntro NOTIFY changed)
    Q_PROPERTY(QString footer READ footer WRITE setFooter NOTIFY changed)
    Q_PROPERTY(QString logoUrl READ logoUrl WRITE setLogoUrl NOTIFY changed)
    Q_PROPERTY(QStringList recipients READ recipients NOTIFY changed)

public:
    explicit EmailSettingsPanelModel(QObject* parent = nullptr);
    ~EmailSettingsPanelModel() override;

    // Tests point the panel at their own settings holder (before the session is set).
    void setNotifier(std::unique_ptr<LocationEmailSettingsNotifier> notifier);
    LocationEmailSettingsNotifier* notifier() const { return _notifier.get(); }

    bool loading() const;
    bool saving() const { return _saving; }
    QString error() const { return _error.value_or(QString()); }
    QString fromName() const { return _fromName; }
    void setFromName(const QString& text) { setField(_fromName, text); }
    QString replyTo() const { return _replyTo; }
    void setReplyTo(const QString& text) { setField(_replyTo, text); }
    QString newRecipient() const { return _newRecipient; }
    void setNewRecipient(const QString& text) { setField(_newRecipient, text); }
    QString subject() const { return _subject; }
    void setSubject(const QString& text) { setField(_subject, text); }
    QString intro() const { return _intro; }
    void setIntro(const QString& text) { setField(_intro, text); }
    QString footer() const { return _footer; }
    void setFooter(const QString& text) { setField(_footer, text); }
    QString logoUrl() const { return _logoUrl; }
    void setLogoUrl(const QString& text) { setField(_logoUrl, text); }
    QStringList recipients() const { return _recipients; }

    Q_INVOKABLE void addRecipient();
    Q_INVOKABLE void removeRecipient(const QString& address);
    Q_INVOKABLE void save();

    // The record the fields make (`reportSubjectTemplate` as last delivered).
    LocationEmailSettings settingsFromFields() const;

protected:
    void sessionSet() override;

private:
    void setField(QString& field, const QString& text);
    void syncFromProvider();
    QCoro::Task<void> runSave(LocationEmailSettings settings);

    std::unique_ptr<LocationEmailSettingsNotifier> _notifier;
    QString _fromName;
    QString _replyTo;
    QString _newRecipient;
    QString _subject;
    QString _intro;
    QString _footer;
    QString _logoUrl;
    QStringList _recipients;
    std::optional<LocationEmailSettings> _lastSynced;
    // The record this panel is saving: delivered back by the holder, it does not replace the fields.
    std::optional<LocationEmailSettings> _ownSave;
    bool _saving = false;
    std::optional<QString> _error;
};

} // namespace venquil
