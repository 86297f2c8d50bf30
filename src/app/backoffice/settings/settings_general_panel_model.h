/*
 * Gives QML a read-only face on the general settings and a set of invokable methods to change
 * them. None of the properties has a WRITE part, so a click calls a choose, set or toggle method
 * and the new value comes back through a getter. The panel's varying properties share one signal,
 * changed, so a single emission has QML read them all again. Kitchen screen rows are separate
 * objects with their own text controllers and their own signal, so typing in a field does not
 * redraw the panel.
 */
#pragma once

// View model of the settings page's general panel "Algemeen": thirteen sections of device and location
// settings that each save the moment they change. Values the settings state holds are read from it on
// every draw (the panel keeps no copy); the panel's own state is the screensaver configuration, the
// ordering modes' on/off as loaded, the cash management mode, the kitchen screen switch, rows and test line.

#include "app/backoffice/settings/settings_page_model.h"
#include "app/backoffice/settings/settings_page_rules.h"

#include <QMap>
#include <QMetaObject>
#include <QTimer>
#include <QVariantList>

#include <memory>
#include <vector>

namespace venquil {

// A forward declaration is enough here because the header handles only pointers. The code moc
// generates for the properties needs the full type, which is why the row class carries a
// Q_MOC_INCLUDE; without it that code would see an incomplete type.
class PosTextController;

// One kitchen screen row being edited: its key and three text controllers for the fields.
class SettingsKdsRowItem : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("app/controls/input/pos_form_text_controller.h")
    Q_PROPERTY(QString key READ key CONSTANT)
    Q_PROPERTY(PosTextController* naam READ naam CONSTANT)
    Q_PROPERTY(PosTextController* host READ host CONSTANT)
    Q_PROPERTY(PosTextController* poort READ poort CONSTANT)
    Q_PROPERTY(bool viaHub READ viaHub NOTIFY viaHubChanged)

public:
    // Key and controllers are CONSTANT properties, so QML reads them once and would not notice a
    // replacement. Text changes therefore happen inside the controllers, and a row with another
    // key needs a new object.
    SettingsKdsRowItem(const KdsSchermRij& row, QObject* parent);
    QString key() const { return _key; }
    PosTextController* naam() const { return _naam; }
    PosTextController* host() const { return _host; }
    PosTextController* poort() const { return _poort; }
    bool viaHub() const { return _viaHub; }
    // Not callable from QML, which goes through the panel's setKdsRowViaHub instead. The property
    // has its own signal, so the panel's changed does not refresh it.
    void setViaHub(bool on);
    // Returns a value built from the current state of the row, the counterpart of the constructor.
    // Later edits do not reach a result handed out earlier.
    KdsSchermRij row() const;

Q_SIGNALS:
    void viaHubChanged();

private:
    QString _key;
    PosTextController* _naam;
    PosTextController* _host;
    PosTextController* _poort;
    bool _viaHub = false;
};

class SettingsGeneralPanelModel : public SettingsPanelModel {
    Q_OBJECT
    QML_ELEMENT

    // 1: sign-in
    Q_PROPERTY(QString loginMode READ loginMode NOTIFY changed)
    Q_PROPERTY(QVariantList loginOptions READ loginOptions CONSTANT)
    // 2, 3: product screen
    Q_PROPERTY(QString categoryMode READ categoryMode NOTIFY changed)
    Q_PROPERTY(QVariantList categoryOptions READ categoryOptions CONSTANT)
    Q_PROPERTY(QString tileMode READ tileMode NOTIFY changed)
    Q_PROPERTY(QVariantList tileOptions READ tileOptions CONSTANT)
    Q_PROPERTY(bool tileWarningShown READ tileWarningShown NOTIFY changed)
    // 4: tables overview; fields [{value, label, subtitle, on}]
    Q_PROPERTY(QString tableViewMode READ tableViewMode NOTIFY changed)
    Q_PROPERTY(QVariantList tableViewOptions READ tableViewOptions CONSTANT)
    Q_PROPERTY(QVariantList tableFields READ tableFields NOTIFY changed)
    // 5: pager; chips [{key, label, selected}]
    Q_PROPERTY(bool buzzerOn READ buzzerOn NOTIFY changed)
    Q_PROPERTY(QString buzzerMode READ buzzerMode NOTIFY changed)
    Q_PROPERTY(QVariantList buzzerModeOptions READ buzzerModeOptions CONSTANT)
    Q_PROPERTY(QString buzzerInputMode READ buzzerInputMode NOTIFY changed)
    Q_PROPERTY(QVariantList buzzerInputOptions READ buzzerInputOptions CONSTANT)
    Q_PROPERTY(QVariantList pagerChips READ pagerChips NOTIFY changed)
    Q_PROPERTY(bool pagerNoteShown READ pagerNoteShown NOTIFY changed)
    // 6: tables
    Q_PROPERTY(bool tafelNaamVragen READ tafelNaamVragen NOTIFY changed)
    // 7: ordering modes; chips [{mode, label, selected, enabled}]
    Q_PROPERTY(bool serviceModeOn READ serviceModeOn NOTIFY changed)
    Q_PROPERTY(bool extraRegister READ extraRegister NOTIFY changed)
    Q_PROPERTY(QVariantList serviceModeChips READ serviceModeChips NOTIFY changed)
    // 8: receipt
    Q_PROPERTY(bool autoReceipt READ autoReceipt NOTIFY changed)
    // 9: cash management
    Q_PROPERTY(QString kasbeheerModus READ kasbeheerModus NOTIFY changed)
    Q_PROPERTY(QVariantList kasbeheerOptions READ kasbeheerOptions CONSTANT)
    Q_PROPERTY(QString kasbeheerUitleg READ kasbeheerUitlegText NOTIFY changed)
    Q_PROPERTY(QString kasbeheerBereik READ kasbeheerBereikText CONSTANT)
    // On the main register: the location's registers and whether each counts its drawer at its Z;
    // [{deviceId, naam, tekst, teltLade}]
    Q_PROPERTY(bool kasbeheerKassasShown READ kasbeheerKassasShown NOTIFY changed)
    Q_PROPERTY(QVariantList kasbeheerKassas READ kasbeheerKassas NOTIFY changed)
    Q_PROPERTY(QString kasbeheerKassasKop READ kasbeheerKassasKopText CONSTANT)
    // 10: order tickets
    Q_PROPERTY(QString routingMode READ routingMode NOTIFY changed)
    Q_PROPERTY(QVariantList routingOptions READ routingOptions CONSTANT)
    Q_PROPERTY(int topMargin READ topMargin NOTIFY changed)
    Q_PROPERTY(QString articleStyle READ articleStyle NOTIFY changed)
    Q_PROPERTY(QVariantList articleOptions READ articleOptions CONSTANT)
    Q_PROPERTY(QString highlightStyle READ highlightStyle NOTIFY changed)
    Q_PROPERTY(QVariantList highlightOptions READ highlightOptions CONSTANT)
    Q_PROPERTY(bool werkbonPrijzen READ werkbonPrijzen NOTIFY changed)
    // 11: kitchen screens
    Q_PROPERTY(bool kdsForwardEnabled READ kdsForwardEnabled NOTIFY changed)
    Q_PROPERTY(QVariantList kdsRows READ kdsRows NOTIFY changed)
    Q_PROPERTY(bool kdsAddEnabled READ kdsAddEnabled NOTIFY changed)
    Q_PROPERTY(QString kdsTestStatus READ kdsTestStatus NOTIFY changed)
    // 12: device type
    Q_PROPERTY(QString deviceType READ deviceType NOTIFY changed)
    Q_PROPERTY(QVariantList deviceTypeOptions READ deviceTypeOptions CONSTANT)
    Q_PROPERTY(QString deviceTypeStatus READ deviceTypeStatus NOTIFY changed)
    // 13: screensaver; 0 when no segment is selected
    Q_PROPERTY(bool screensaverEnabled READ screensaverEnabled NOTIFY changed)
    Q_PROPERTY(int screensaverMinutes READ screensaverMinutes NOTIFY changed)
    Q_PROPERTY(int screensaverAfterOrder READ screensaverAfterOrder NOTIFY changed)
    Q_PROPERTY(int screensaverSlide READ screensaverSlide NOTIFY changed)

public:
    // The parent has a default, so QML can create the type without arguments; a required parameter
    // would break its use as a QML_ELEMENT.
    explicit SettingsGeneralPanelModel(QObject* parent = nullptr);
    ~SettingsGeneralPanelModel() override;

    QString loginMode() const;
    // Like the other option lists this is CONSTANT: QML does not ask for it again after changed. A
    // list that came to depend on a setting would need a NOTIFY signal.
    QVariantList loginOptions() const;
    QString categoryMode() const;
    QVariantList categoryOptions() const;
    QString tileMode() const;
    QVariantList tileOptions() const;
    bool tileWarningShown() const;
    QString tableViewMode() const;
    QVariantList tableViewOptions() const;
    QVariantList tableFields() const;
    bool buzzerOn() const;
    QString buzzerMode() const;
    QVariantList buzzerModeOptions() const;
    QString buzzerInputMode() const;
    QVariantList buzzerInputOptions() const;
    QVariantList pagerChips() const;
    bool pagerNoteShown() const;
    bool tafelNaamVragen() const;
    bool serviceModeOn() const;
    bool extraRegister() const;
    QVariantList serviceModeChips() const;
    bool autoReceipt() const;
    // Reports the mode on display, not _storedKasbeheerModus, so the two may differ while a choice
    // is being settled.
    QString kasbeheerModus() const { return toString(_kasbeheerModus); }
    QVariantList kasbeheerOptions() const;
    // Derived from the same field as the mode, so the explanation and the selected mode cannot get
    // out of step.
    QString kasbeheerUitlegText() const { return kasbeheerUitleg(_kasbeheerModus); }
    static QString kasbeheerBereikText() { return kasbeheerBereik(); }
    // A flag apart from the list, so an empty list of registers can be told from a list that
    // should not be shown.
    bool kasbeheerKassasShown() const { return _kassasShown; }
    static QString kasbeheerKassasKopText() { return kasbeheerKassasKop(); }
    QVariantList kasbeheerKassas() const;
    // The typed form of the register list, for C++ callers: it is neither a property nor
    // invokable, so QML cannot reach it.
    std::vector<KasbeheerKassaRij> kasbeheerKassaRijen() const;
    QString routingMode() const;
    QVariantList routingOptions() const;
    int topMargin() const;
    QString articleStyle() const;
    QVariantList articleOptions() const;
    QString highlightStyle() const;
    QVariantList highlightOptions() const;
    bool werkbonPrijzen() const;
    bool kdsForwardEnabled() const { return _kdsForwardEnabled; }
    QVariantList kdsRows() const;
    // The limit is strict: with one row fewer than kMaxKdsSchermen a last row still fits, and at
    // the limit this turns false. It is computed from the row count on each read, so adding or
    // deleting a row must be followed by changed or QML keeps the old answer.
    bool kdsAddEnabled() const { return _kdsRows.size() < kMaxKdsSchermen; }
    QString kdsTestStatus() const { return _kdsTestStatus; }
    QString deviceType() const;
    QVariantList deviceTypeOptions() const;
    // Computed from deviceType on each read; there is no stored status line to update along with
    // the type.
    QString deviceTypeStatus() const { return deviceTypeStatusLine(deviceType()); }
    bool screensaverEnabled() const { return _screensaver.enabled; }
    // A 0 from this getter or the two below says that no segment is selected, not that the
    // duration is zero. Code that needs the configured value should read screensaverConfig.
    int screensaverMinutes() const;
    int screensaverAfterOrder() const;
    int screensaverSlide() const;

    // A reference to the member itself: a later change shows through it, so copy it to compare old
    // with new, and do not keep it beyond the panel's life.
    const KioskScreensaverConfig& screensaverConfig() const { return _screensaver; }
    // Returns plain values instead of row objects, so the result stays usable after rows are
    // deleted or replaced.
    std::vector<KdsSchermRij> kdsRijen() const;

    Q_INVOKABLE void chooseLoginMode(const QString& mode);
    Q_INVOKABLE void chooseCategoryMode(const QString& mode);
    Q_INVOKABLE void chooseTileMode(const QString& mode);
    Q_INVOKABLE void chooseTableViewMode(const QString& mode);
    // Takes the wanted state instead of flipping the current one, so repeating a call asks for the
    // same result.
    Q_INVOKABLE void toggleTableField(const QString& field, bool on);
    Q_INVOKABLE void setBuzzerOn(bool on);
    Q_INVOKABLE void chooseBuzzerMode(const QString& mode);
    Q_INVOKABLE void chooseBuzzerInputMode(const QString& mode);
    Q_INVOKABLE void togglePagerRole(const QString& key, bool selected);
    Q_INVOKABLE void setTafelNaamVragen(bool on);
    Q_INVOKABLE void setServiceModeOn(bool on);
    Q_INVOKABLE void toggleServiceMode(const QString& mode, bool selected);
    Q_INVOKABLE void setAutoReceipt(bool on);
    // A choice can be refused or fail after it is on display. Going back means restoring
    // _storedKasbeheerModus and emitting changed, or QML would keep showing the refused mode.
    Q_INVOKABLE void chooseKasbeheerModus(const QString& mode);
    // Reads the location's registers from the main register's hub again (also every 5 seconds while the
    // panel exists).
    Q_INVOKABLE void refreshKasbeheerKassas();
    Q_INVOKABLE void chooseRoutingMode(const QString& mode);
    // A relative step, unlike the choose methods: two calls ask for two steps.
    Q_INVOKABLE void topMarginMinus();
    Q_INVOKABLE void topMarginPlus();
    Q_INVOKABLE void chooseArticleStyle(const QString& style);
    Q_INVOKABLE void chooseHighlightStyle(const QString& style);
    Q_INVOKABLE void setWerkbonPrijzen(bool on);
    Q_INVOKABLE void setKdsForwardEnabled(bool on);
    // A field of a row was confirmed (its controller already holds the text): stores the rows.
    Q_INVOKABLE void kdsRowEdited();
    // The index is a signed int from QML while the vector's size is unsigned, so a negative index
    // must be ruled out before the two are compared: -1 would convert to a huge number.
    Q_INVOKABLE void setKdsRowViaHub(int index, bool on);
    Q_INVOKABLE void addKdsRow();
    // Rows are addressed by position, so a deletion shifts the later ones: of rows 0, 1 and 2,
    // deleting 1 leaves the former row 2 at index 1. An index remembered from before is no longer
    // valid.
    Q_INVOKABLE void deleteKdsRow(int index);
    Q_INVOKABLE void sendKdsTest(int index);
    Q_INVOKABLE void chooseDeviceType(const QString& type);
    Q_INVOKABLE void setScreensaverEnabled(bool on);
    Q_INVOKABLE void chooseScreensaverMinutes(int minutes);
    Q_INVOKABLE void chooseScreensaverAfterOrder(int seconds);
    Q_INVOKABLE void chooseScreensaverSlide(int seconds);

protected:
    // The constructor receives no session, so whatever depends on one has to wait for this hook.
    // Until values are loaded the fields hold their defaults, such as uit and false.
    void sessionSet() override;

private:
    // This class can read and write the private fields directly, so a rule about them has to hold
    // there too.
    friend class SettingsGeneralPanelLoads;
    // Takes a whole configuration. To change one value, start from a copy of _screensaver; a fresh
    // object would reset the other values to their defaults.
    void saveScreensaver(const KioskScreensaverConfig& config);
    // The callback is empty by default and must be tested before it is called, since calling an
    // empty std::function throws std::bad_function_call.
    void saveKdsForward(std::function<void()> then = {});
    void pushBestelwijzen();
    // QML may still be bound to the old row objects, so it has to get the new list through changed
    // when they are replaced.
    void replaceKdsRows(const std::vector<KdsSchermRij>& rows);

    // Handles with which the connections can be cut. A connection to a lambda without a context
    // object does not end when this panel is destroyed, and would then run on a dead pointer.
    std::vector<QMetaObject::Connection> _connections;
    KioskScreensaverConfig _screensaver;
    bool _serviceModeEnabled = false;
    VenquilKasbeheerModus _kasbeheerModus = VenquilKasbeheerModus::uit;
    // The stored mode, to return to when a change is refused or fails.
    VenquilKasbeheerModus _storedKasbeheerModus = VenquilKasbeheerModus::uit;
    bool _kdsForwardEnabled = false;
    // Raw pointers: erasing an entry or clearing the vector does not delete the row. Its lifetime
    // follows the QObject parent given at construction, so a removed row lives on until it is
    // deleted or its parent goes.
    std::vector<SettingsKdsRowItem*> _kdsRows;
    QString _kdsTestStatus;
    QMap<QString, QString> _printerLabels;
    // The hub's device list as last read, on the main register only.
    bool _kassasShown = false;
    std::vector<HubRegisteredDevice> _kassas;
    // A member by value, so it stops when the panel is destroyed and cannot fire afterwards.
    QTimer _kassasTimer;
};

} // namespace venquil
