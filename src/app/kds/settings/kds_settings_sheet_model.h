#pragma once

// The settings sheet of the kitchen display page: the working copy while the sheet is open, everything the
// sheet draws from it (in the page's current language), and the choices that change only the copy. The
// actions that store or reach the service (Save, the TouchPoint fetch, the idle photo, the two dialogs,
// the way back to the till) are asked of the page through signals; the page reports back through
// finishFetch(), showError() and close().

#include "app/controls/input/pos_form_text_controller.h"
#include "app/kds/kds_strings.h"
#include "app/kds/settings/kds_settings_sheet_rules.h"
#include "core/kitchen/display/kds_settings_view.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace venquil {

class KdsService;

class KdsSettingsSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The kitchen display page owns its settings sheet")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    // Every text, choice, section and value the sheet shows (see sheet()).
    Q_PROPERTY(QVariantMap sheet READ sheet NOTIFY changed)
    // The texts of the tap-to-edit fields.
    Q_PROPERTY(QObject* screenNameText READ screenNameText CONSTANT)
    Q_PROPERTY(QObject* hostAddressText READ hostAddressText CONSTANT)
    Q_PROPERTY(QObject* hostPortText READ hostPortText CONSTANT)
    Q_PROPERTY(QObject* listenPortText READ listenPortText CONSTANT)
    Q_PROPERTY(QObject* icrHostText READ icrHostText CONSTANT)
    Q_PROPERTY(QObject* icrPortText READ icrPortText CONSTANT)

public:
    using StringsLookup = std::function<KdsStrings()>;
    using ServiceLookup = std::function<KdsService*()>;

    KdsSettingsSheetModel(StringsLookup strings, ServiceLookup service, QObject* parent = nullptr);

    // Opens the sheet over these settings with a fresh working copy.
    void show(const KdsSettingsView& view);
    bool isOpen() const { return _open; }
    // The settings the sheet opened with (what Save compares against).
    const KdsSettingsView& openedView() const { return _opened; }
    // The working copy, with the field texts as they stand.
    const KdsSettingsWorkingCopy& copy() const { return _copy; }
    KdsSettingsWorkingCopy& copy() { return _copy; }
    // Counts the sheet's openings: a flow that awaited something acts only on the opening it began in.
    int opening() const { return _opening; }
    bool isOpening(int opening) const { return _open && _opening == opening; }

    // Everything the sheet draws. Keys: see the .cpp (one per line there).
    QVariantMap sheet() const;
    KdsSheetSections sections() const;

    QObject* screenNameText() { return &_screenName; }
    QObject* hostAddressText() { return &_hostAddress; }
    QObject* hostPortText() { return &_hostPort; }
    QObject* listenPortText() { return &_listenPort; }
    QObject* icrHostText() { return &_icrHost; }
    QObject* icrPortText() { return &_icrPort; }

    // ---- choices: the working copy only ----
    Q_INVOKABLE void setScreenName(const QString& name);
    Q_INVOKABLE void setRole(const QString& role);
    Q_INVOKABLE void setWarnMinutes(const QString& minutes);
    Q_INVOKABLE void setLateMinutes(const QString& minutes);
    Q_INVOKABLE void setSoundEnabled(bool on);
    // The slider: rounded to a whole number, clamped to 10..100.
    Q_INVOKABLE void setVolume(double volume);
    Q_INVOKABLE void setBumpMode(const QString& mode);
    Q_INVOKABLE void setCardSize(const QString& percent);
    Q_INVOKABLE void setColumns(const QString& columns);
    Q_INVOKABLE void setGrouping(const QString& grouping);
    Q_INVOKABLE void setPosSystem(const QString& posSystem);
    Q_INVOKABLE void setScreenPlace(const QString& place);
    Q_INVOKABLE void setStationFilter(const QString& stationId);
    // The socket code: typed in a masked text dialog over `context` (an empty entry keeps the code).
    Q_INVOKABLE void editIcrCode(QObject* context);
    void setIcrCode(const QString& code);

    // ---- actions the page carries out ----
    // Letting go of the volume slider, and the test button: the bell at the working volume.
    Q_INVOKABLE void playBell();
    Q_INVOKABLE void save();
    Q_INVOKABLE void fetchIcr();
    Q_INVOKABLE void openOrderColours();
    Q_INVOKABLE void openStations();
    Q_INVOKABLE void pickIdlePhoto();
    Q_INVOKABLE void removeIdlePhoto();
    Q_INVOKABLE void backToPos();
    // Opens or folds the diagnostics section (folded at every opening of the sheet).
    Q_INVOKABLE void toggleDiagnostics();
    // Dragging it down or tapping outside: the working copy is dropped.
    Q_INVOKABLE void close();

    // ---- what the page reports back ----
    void setSaving(bool saving);
    bool isSaving() const { return _saving; }
    // A fetch begins (the status is cleared) or ends with its status text.
    void beginFetch();
    void finishFetch(const std::optional<QString>& status, bool isError);
    void setFetchStatus(const QString& status, bool isError);

Q_SIGNALS:
    void changed();
    void bellRequested(int volume);
    void saveRequested();
    void fetchRequested();
    void orderColoursRequested();
    void stationsRequested();
    void pickPhotoRequested();
    void removePhotoRequested();
    void backToPosRequested();

private:
    void fieldsFromCopy();
    void copyFromFields();
    void touch();

    StringsLookup _strings;
    ServiceLookup _service;
    bool _open = false;
    bool _saving = false;
    bool _diagnosticsOpen = false;
    int _opening = 0;
    KdsSettingsView _opened;
    KdsSettingsWorkingCopy _copy;
    QPointer<KdsService> _watched;
    QMetaObject::Connection _logConnection;
    PosTextController _screenName;
    PosTextController _hostAddress;
    PosTextController _hostPort;
    PosTextController _listenPort;
    PosTextController _icrHost;
    PosTextController _icrPort;
};

} // namespace venquil

namespace venquil {} // namespace venquil
