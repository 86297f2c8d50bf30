#pragma once

// View models of the back-office page "Apparaten" (tabs "Printers & apparaten" / "Apparaten & netwerk")
// and of its printers tab: the set-up load (progress, "Kon instellingen niet laden: …" or the form), the
// form's identity (a reload with other key fields makes a fresh form, an equal one keeps it) and the way
// into the print buffer. The printer form may be changed only with `manageDevices`.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/devices/network_printer_setup_form_model.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <memory>

namespace venquil {

class PosShellSession;
class VenquilBackofficeContext;

// The services of the printer form over a register's session: its database, command bus, ids, printers
// and searches, the portal copy and the sales shell's refresh and test print.
PrinterSetupFormServices printerSetupFormServicesFor(PosShellSession& session);

// Reads whether a receipt printer is set and hands it to the sales screen's controller (a value not yet
// known counts as set there). Runs its own database job; does nothing when the session has gone.
void refreshReceiptPrinterConfigured(PosShellSession* session);

class PrintersDevicesTabsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title CONSTANT)
    // {value, label, id, icon} of "printers" and "netwerk".
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)

public:
    explicit PrintersDevicesTabsModel(QObject* parent = nullptr) : QObject(parent) {}

    QString title() const { return QStringLiteral("Apparaten"); }
    QVariantList tabs() const;
    QString section() const { return _section; }
    void setSection(const QString& section);

Q_SIGNALS:
    void sectionChanged();

private:
    QString _section = QStringLiteral("printers");
};

class PrintersDevicesPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY contextChanged)
    // "loading", "failed" or "loaded".
    Q_PROPERTY(QString loadState READ loadState NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(NetworkPrinterSetupFormModel* form READ form NOTIFY formChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)

public:
    explicit PrintersDevicesPageModel(QObject* parent = nullptr);
    ~PrintersDevicesPageModel() override;

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    // Tests may set the session and the form's services directly.
    void setSession(PosShellSession* session);
    void setServicesOverride(std::function<void(PrinterSetupFormServices&)> adjust) {
        _adjustServices = std::move(adjust);
    }

    QString loadState() const { return _loadState; }
    QString errorText() const { return _errorText; }
    NetworkPrinterSetupFormModel* form() const { return _form.get(); }
    QString formKey() const { return _formKey; }
    bool canManage() const;

    // Loads the set-up again (after a portal routing); a changed key gives a fresh form.
    Q_INVOKABLE void reload();
    // "Afdrukbuffer beheren".
    Q_INVOKABLE void openPrintBuffer();

Q_SIGNALS:
    void contextChanged();
    void changed();
    void formChanged();

private:
    QCoro::Task<void> load();

    QPointer<VenquilBackofficeContext> _context;
    QPointer<PosShellSession> _session;
    std::function<void(PrinterSetupFormServices&)> _adjustServices;
    QString _loadState = QStringLiteral("loading");
    QString _errorText;
    QString _formKey;
    std::unique_ptr<NetworkPrinterSetupFormModel> _form;
    quint64 _generation = 0;
};

} // namespace venquil
