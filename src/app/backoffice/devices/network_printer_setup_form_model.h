#pragma once

// View model of the printer set-up form: the cards and choices it shows, the change hook after every
// confirmed change, and the save that follows each change (one at a time: changes during a save give
// exactly one more save, with the values at that moment). It also runs the three searches (network,
// serial ports, USB printers), which share one busy flag and hand their choice back as a change.

#include "core/runtime/clock.h"
#include "core/runtime/id_source.h"
#include "core/use_cases/printing/network_printer_setup.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace venquil {

class AppDatabase;
class DesktopSerialPrinterService;
class PrinterConfigBackupPort;
class PrinterProbeAddressSource;
class RuntimeCommandHandler;
class SunmiInternalPrinterService;
class UsbPrinterService;

// What the form reads and calls outside itself. The pointers must outlive the form.
struct PrinterSetupFormServices {
    AppDatabase* database = nullptr;
    RuntimeCommandHandler* bus = nullptr;
    QString locationId;
    QString deviceId;
    const Clock* clock = &SystemClock::instance();
    IdSource* ids = &UuidIdSource::instance();
    // The network search: the addresses it probes, its port and connect time-out.
    std::shared_ptr<PrinterProbeAddressSource> probeAddresses;
    quint16 probePort = 9100;
    int probeTimeoutMs = 350;
    std::shared_ptr<DesktopSerialPrinterService> serialPorts;
    std::shared_ptr<SunmiInternalPrinterService> builtInPrinter;
    std::shared_ptr<UsbPrinterService> usbPrinters;
    // Null without a portal.
    std::shared_ptr<PrinterConfigBackupPort> backup;
    // After a stored save (the sales shell reloads its print management).
    std::function<void()> onSaved;
    // "Test afdruk" of a print target id.
    std::function<void(const QString& targetId)> testPrint;
    // The installed Windows printers (the last ones named while the spooler gives no answer), whether the
    // spooler answered, and whether this register is an extra register.
    std::function<QStringList()> windowsPrinters;
    std::function<bool()> windowsPrintersAnswered;
    std::function<bool()> isSatellite;
};

class NetworkPrinterSetupFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the printers page")

    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    // The names of the system's printers on this platform: "pickerLabel", "noneFound", "formIntro".
    Q_PROPERTY(QVariantMap systemPrinterTexts READ systemPrinterTexts CONSTANT)
    Q_PROPERTY(int cardCount READ cardCount NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(bool addEnabled READ addEnabled NOTIFY changed)
    Q_PROPERTY(QString registerNumber READ registerNumber NOTIFY changed)
    // [{value, text}]: "Niet ingesteld" / "Geen kassalade" first, then one per card.
    Q_PROPERTY(QVariantList assignmentItems READ assignmentItems NOTIFY changed)
    Q_PROPERTY(QVariantList drawerItems READ drawerItems NOTIFY changed)
    Q_PROPERTY(QString receiptPrinterId READ receiptPrinterId NOTIFY changed)
    Q_PROPERTY(QString reportPrinterId READ reportPrinterId NOTIFY changed)
    Q_PROPERTY(QString orderNumberTicketPrinterId READ orderNumberTicketPrinterId NOTIFY changed)
    Q_PROPERTY(QString cashDrawerPrinterSlotId READ cashDrawerPrinterSlotId NOTIFY changed)
    Q_PROPERTY(bool printTable READ printTable NOTIFY changed)
    Q_PROPERTY(QStringList windowsPrinters READ windowsPrinters NOTIFY changed)
    // Below a system printer choice, in the error colour: that the spooler lists none or does not answer;
    // empty when it listed printers.
    Q_PROPERTY(QString systemPrintersNote READ systemPrintersNote NOTIFY changed)
    Q_PROPERTY(bool discovering READ discovering NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool statusError READ statusError NOTIFY changed)
    Q_PROPERTY(bool retryShown READ retryShown NOTIFY changed)
    // The open search dialog: "" (none), "network", "serial", "usb"; its title and rows [{title, subtitle}].
    Q_PROPERTY(QString dialogKind READ dialogKind NOTIFY changed)
    Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY changed)
    Q_PROPERTY(QVariantList dialogRows READ dialogRows NOTIFY changed)

public:
    static constexpr const char* kNoRights =
        "Geen rechten om instellingen te wijzigen. Meld aan als manager.";
    static constexpr int kNoRightsMs = 2200;
    static constexpr int kSearchMessageMs = 4000;

    NetworkPrinterSetupFormModel(NetworkPrinterSetupLoadModel model, PrinterSetupFormServices services,
                                 bool canManage, QObject* parent = nullptr);
    ~NetworkPrinterSetupFormModel() override;

    const NetworkPrinterSetupLoadModel& model() const { return _model; }
    // Role labels follow each reload of the page, while the form keeps its values.
    void setModel(const NetworkPrinterSetupLoadModel& model);
    const PrinterSetupFormValues& values() const { return _values; }
    void setCanManage(bool canManage);

    QVariantList cards() const;
    int cardCount() const { return int(_values.cards.size()); }
    bool canManage() const { return _canManage; }
    bool addEnabled() const { return _canManage && cardCount() < NetworkPrinterSetup::kMaxPrinters; }
    QString registerNumber() const { return _values.registerNumber; }
    QVariantList assignmentItems() const;
    QVariantList drawerItems() const;
    QString receiptPrinterId() const { return _values.receiptPrinterId.value_or(QString()); }
    QString reportPrinterId() const { return _values.reportPrinterId.value_or(QString()); }
    QString orderNumberTicketPrinterId() const {
        return _values.orderNumberTicketPrinterId.value_or(QString());
    }
    QString cashDrawerPrinterSlotId() const { return _values.cashDrawerPrinterSlotId.value_or(QString()); }
    bool printTable() const { return _values.printTable; }
    QStringList windowsPrinters() const;
    bool windowsPrintersAnswered() const;
    QString systemPrintersNote() const;
    QVariantMap systemPrinterTexts() const;
    bool discovering() const { return _discovering; }
    bool saving() const { return _saving; }
    bool savedOnce() const { return _savedOnce; }
    std::optional<QString> saveError() const { return _saveError; }
    QString statusText() const;
    bool statusError() const { return _saveError.has_value(); }
    bool retryShown() const { return _saveError.has_value() && !_saving; }
    bool builtInPrinterAvailable() const { return _builtInAvailable; }
    QStringList serialPortNames() const;
    QString dialogKind() const { return _dialogKind; }
    QString dialogTitle() const;
    QVariantList dialogRows() const;

    // Changes from the view; each ends in the change hook (and a save).
    Q_INVOKABLE void setLabel(int index, const QString& text);
    Q_INVOKABLE void setHost(int index, const QString& text);
    Q_INVOKABLE void setPort(int index, const QString& text);
    Q_INVOKABLE void setComPort(int index, const QString& text);
    Q_INVOKABLE void setBaud(int index, const QString& text);
    Q_INVOKABLE void setTransport(int index, const QString& transport);
    Q_INVOKABLE void setWindowsPrinter(int index, const QString& name);
    Q_INVOKABLE void setHubRole(int index, const QString& roleKey);
    Q_INVOKABLE void setFallback(int index, const QString& printerId);
    Q_INVOKABLE void setReceiptPrinter(const QString& printerId);
    Q_INVOKABLE void setReportPrinter(const QString& printerId);
    Q_INVOKABLE void setOrderNumberTicketPrinter(const QString& printerId);
    Q_INVOKABLE void setCashDrawerPrinter(const QString& printerId);
    Q_INVOKABLE void setPrintTable(bool on);
    Q_INVOKABLE void setRegisterNumber(const QString& text);
    Q_INVOKABLE void addPrinter();
    Q_INVOKABLE void removePrinter(int index);
    // "Opnieuw proberen".
    Q_INVOKABLE void retry();
    Q_INVOKABLE void testPrint(int index);

    Q_INVOKABLE void runDiscovery(int index);
    Q_INVOKABLE void runSerialDiscovery(int index);
    Q_INVOKABLE void runUsbDiscovery(int index);
    // A row of the open search dialog, or -1 for "Sluiten".
    Q_INVOKABLE void closeDialog(int row);

    // How many saves have started (for tests of the save serialisation).
    int savesStarted() const { return _savesStarted; }

Q_SIGNALS:
    void changed();
    void snackShown(const QString& text, int durationMs);
    // A save stored everything (after onSaved).
    void saved();

private:
    bool mayChange();
    void wijziging();
    void save();
    QCoro::Task<void> runSave(PrinterSetupSaveRequest request);
    QCoro::Task<void> loadStart();
    QCoro::Task<void> scan(int index);
    void finishSearch();
    PrinterSetupCard* card(int index);

    NetworkPrinterSetupLoadModel _model;
    PrinterSetupFormServices _services;
    PrinterSetupFormValues _values;
    bool _canManage = false;
    std::optional<qint64> _loadedDeviceNumber;
    QStringList _serialPorts;
    QStringList _serialDescriptions;
    bool _builtInAvailable = false;
    bool _discovering = false;
    bool _saving = false;
    bool _saveAgain = false;
    std::optional<QString> _saveError;
    bool _savedOnce = false;
    int _savesStarted = 0;
    QString _dialogKind;
    QString _dialogCardId;
    QVariantList _dialogRows;
    QStringList _dialogValues;
};

} // namespace venquil
