/*
 * Holds an editable copy of the e-mail settings beside the notifier that loads and saves them.
 * `sessionSet` starts the loading, and each `changed` of the notifier runs `syncFromProvider`,
 * which copies the record into the fields. Edits touch only the fields until `save` checks them
 * and passes the record of `settingsFromFields` to the coroutine `runSave`. `_ownSave` links the
 * two paths: while it is set, a delivered record equal to it is taken for this panel's own save
 * and leaves the fields alone.
 */
#include "app/backoffice/options/email_settings_panel_model.h"
#include "core/runtime/owner_guard.h"

#include "app/pos_shell/session/pos_shell_dependencies.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "services/email/location_email_settings_client.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/location_email_settings_notifier.h"

#include <QPointer>

#include <exception>

namespace venquil {

namespace email_settings_panel_detail {

// A cleared field, or one with only spaces, is saved as "no value" and not as an empty string.
std::optional<QString> trimmedOrNone(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace email_settings_panel_detail

EmailSettingsPanelModel::EmailSettingsPanelModel(QObject* parent) : OptionsPanelModel(parent) {}

// Defined here because the header only declares the notifier class, and destroying the
// `unique_ptr` needs the full type.
EmailSettingsPanelModel::~EmailSettingsPanelModel() = default;

void EmailSettingsPanelModel::setNotifier(std::unique_ptr<LocationEmailSettingsNotifier> notifier) {
    _notifier = std::move(notifier);
}

void EmailSettingsPanelModel::sessionSet() {
    // A notifier given through `setNotifier` is kept; otherwise one is made from the session's
    // dependencies.
    if (!_notifier) {
        PosShellDependencies& deps = session()->dependencies();
        auto client =
            std::make_shared<const LocationEmailSettingsClient>(*deps.network, deps.customerApiBaseUrl);
        _notifier = std::make_unique<LocationEmailSettingsNotifier>(
            client, PosDeviceIdentity{deps.tenantId, deps.locationId, deps.deviceId});
    }
    // Connected before `build()` runs, so a change reported during the build is not missed.
    connect(_notifier.get(), &LocationEmailSettingsNotifier::changed, this, [this] {
        syncFromProvider();
        Q_EMIT changed();
    });
    [[maybe_unused]] auto fetching = _notifier->build();
}

bool EmailSettingsPanelModel::loading() const {
    return !_notifier || _notifier->isLoading();
}

void EmailSettingsPanelModel::setField(QString& field, const QString& text) {
    // Setting the same text emits nothing, which keeps a two-way binding in QML from going round
    // in circles.
    if (field == text)
        return;
    field = text;
    Q_EMIT changed();
}

void EmailSettingsPanelModel::syncFromProvider() {
    if (!_notifier || _notifier->isLoading())
        return;
    const LocationEmailSettings& value = _notifier->value();
    // The mark works once. Text typed while the save was running stays in the fields, and the next
    // record, even an equal one, replaces them again.
    if (_ownSave && value == *_ownSave) {
        _ownSave.reset();
        return;
    }
    _lastSynced = value;
    _fromName = value.reportFromName.value_or(QString());
    _replyTo = value.reportReplyTo.value_or(QString());
    _subject = value.receiptSubjectTemplate.value_or(QString());
    _intro = value.receiptIntroText.value_or(QString());
    _footer = value.receiptFooterText.value_or(QString());
    _logoUrl = value.logoUrl.value_or(QString());
    _recipients = value.reportDefaultRecipients;
}

void EmailSettingsPanelModel::addRecipient() {
    if (!canManage()) {
        refuse();
        return;
    }
    const QString address = _newRecipient.trimmed();
    // The only format check is an "@", and duplicates are found by exact comparison. A refused
    // address stays in the input, so it can still be corrected.
    if (address.isEmpty() || !address.contains(QLatin1Char('@')) || _recipients.contains(address))
        return;
    _recipients.push_back(address);
    _newRecipient.clear();
    Q_EMIT changed();
}

void EmailSettingsPanelModel::removeRecipient(const QString& address) {
    if (!canManage()) {
        refuse();
        return;
    }
    _recipients.removeAll(address);
    Q_EMIT changed();
}

LocationEmailSettings EmailSettingsPanelModel::settingsFromFields() const {
    LocationEmailSettings settings;
    settings.reportFromName = email_settings_panel_detail::trimmedOrNone(_fromName);
    settings.reportReplyTo = email_settings_panel_detail::trimmedOrNone(_replyTo);
    settings.reportDefaultRecipients = _recipients;
    // This panel has no field for the report subject. Its last known value is passed along, or
    // else saving would wipe it.
    settings.reportSubjectTemplate = _lastSynced ? _lastSynced->reportSubjectTemplate : std::nullopt;
    settings.receiptSubjectTemplate = email_settings_panel_detail::trimmedOrNone(_subject);
    settings.receiptIntroText = email_settings_panel_detail::trimmedOrNone(_intro);
    settings.receiptFooterText = email_settings_panel_detail::trimmedOrNone(_footer);
    settings.logoUrl = email_settings_panel_detail::trimmedOrNone(_logoUrl);
    return settings;
}

void EmailSettingsPanelModel::save() {
    if (_saving || !_notifier)
        return;
    if (!canManage()) {
        refuse();
        return;
    }
    const QString replyTo = _replyTo.trimmed();
    // An empty reply-to is allowed and is saved as none.
    if (!replyTo.isEmpty() && !replyTo.contains(QLatin1Char('@'))) {
        _error = QStringLiteral("Ongeldig reply-to e-mailadres.");
        Q_EMIT changed();
        return;
    }
    _saving = true;
    _error.reset();
    Q_EMIT changed();
    [[maybe_unused]] auto saving = runSave(settingsFromFields());
}

QCoro::Task<void> EmailSettingsPanelModel::runSave(LocationEmailSettings settingsArgument) {
    const QPointer<EmailSettingsPanelModel> self(this);
    const LocationEmailSettings settings = settingsArgument;
    // Set before the notifier starts saving, because it may report the new record before the save
    // has ended.
    _ownSave = settings;
    auto sending = asOutcome<std::exception>(_notifier->save(settings));
    const TaskOutcome<void> sent = co_await guard(this, sending);
    // The panel can be destroyed during the wait; no member may be touched before this check.
    if (!self)
        co_return;
    _saving = false;
    if (sent.ok()) {
        // The fields are not rewritten here, so edits made during the save are kept.
        _lastSynced = settings;
        showSnack(QStringLiteral("E-mailinstellingen opgeslagen."), 2000);
    } else {
        // Nothing was stored, so a later record that happens to equal this one must fill the
        // fields as usual.
        _ownSave.reset();
        _error = sent.holds<LocationEmailSettingsError>()
                     ? sent.errorMessage()
                     : QStringLiteral("Opslaan mislukt: ") + sent.errorMessage();
    }
    Q_EMIT changed();
}

} // namespace venquil
