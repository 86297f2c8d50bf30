#pragma once

// View model of the back-office page "Opties" (five tabs, opening on "Bon & branding"), the base of its
// panels (the register's session, `canManage` = the settings right, followed live, and the snack bar),
// and the receipt branding panel: logos and the free text above and below every thermal receipt, saved
// as a master-data change.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/options/file_picker.h"
#include "core/repositories/device/local_receipt_config_repository.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace venquil {

class PosShellSession;
class VenquilBackofficeContext;

class OptionsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title CONSTANT)
    // {value, label, id, icon} in the page's order.
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)

public:
    explicit OptionsPageModel(QObject* parent = nullptr) : QObject(parent) {}

    QString title() const { return QStringLiteral("Opties"); }
    QVariantList tabs() const;
    QString section() const { return _section; }
    void setSection(const QString& section);

Q_SIGNALS:
    void sectionChanged();

private:
    QString _section = QStringLiteral("receiptBranding");
};

class OptionsPanelModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY contextChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)

public:
    static constexpr const char* kNoRights =
        "Geen rechten om instellingen te wijzigen. Meld aan als manager.";
    static constexpr int kNoRightsMs = 2200;

    explicit OptionsPanelModel(QObject* parent = nullptr) : QObject(parent) {}

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    // Tests set the session directly; a panel keeps its first session.
    void setSession(PosShellSession* session);
    PosShellSession* session() const;
    // Whether the signed-in user holds `manageSettings`.
    bool canManage() const;

Q_SIGNALS:
    void contextChanged();
    void changed();
    void snackShown(const QString& text, int durationMs);

protected:
    void showSnack(const QString& text, int durationMs);
    // The refusal snack; false.
    bool refuse();
    // Called once the session is known: start the first load.
    virtual void sessionSet() {}

private:
    QPointer<VenquilBackofficeContext> _context;
    QPointer<PosShellSession> _session;
};

// "05-03-2026 09:07" in local time.
QString optionsFormatDate(const QDateTime& instant);
// The text after the last backslash, or the whole path.
QString logoFileName(const QString& path);
// A logo the receipt may carry: PNG, JPEG or BMP that decodes, at most 1 MB.
bool isAcceptableLogoFile(const QString& path);
// Whether the file reads and decodes as an image (the preview; a broken-image icon otherwise).
bool isReadableImage(const QString& path);

class ReceiptBrandingPanelModel : public OptionsPanelModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString headerText READ headerText WRITE setHeaderText NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText WRITE setFooterText NOTIFY changed)
    Q_PROPERTY(QString headerLogoPath READ headerLogoPath NOTIFY changed)
    Q_PROPERTY(QString footerLogoPath READ footerLogoPath NOTIFY changed)
    Q_PROPERTY(QString headerLogoName READ headerLogoName NOTIFY changed)
    Q_PROPERTY(QString footerLogoName READ footerLogoName NOTIFY changed)
    Q_PROPERTY(bool headerPreviewOk READ headerPreviewOk NOTIFY changed)
    Q_PROPERTY(bool footerPreviewOk READ footerPreviewOk NOTIFY changed)
    Q_PROPERTY(QString lastSavedText READ lastSavedText NOTIFY changed)
    Q_PROPERTY(QObject* filePicker READ filePickerObject CONSTANT)

public:
    static constexpr const char* kLogoRefused =
        "Logo niet gebruikt: kies een PNG-, JPEG- of BMP-bestand van maximaal 1 MB.";

    explicit ReceiptBrandingPanelModel(QObject* parent = nullptr);
    ~ReceiptBrandingPanelModel() override;

    // Tests replace the platform dialog.
    void setFilePicker(std::shared_ptr<FilePicker> picker) { _picker = std::move(picker); }

    bool loading() const { return _loading; }
    QString error() const { return _error; }
    bool saving() const { return _saving; }
    QString headerText() const { return _headerText; }
    void setHeaderText(const QString& text);
    QString footerText() const { return _footerText; }
    void setFooterText(const QString& text);
    QString headerLogoPath() const { return _config.headerLogoPath.value_or(QString()); }
    QString footerLogoPath() const { return _config.footerLogoPath.value_or(QString()); }
    QString headerLogoName() const { return logoFileName(headerLogoPath()); }
    QString footerLogoName() const { return logoFileName(footerLogoPath()); }
    bool headerPreviewOk() const { return isReadableImage(headerLogoPath()); }
    bool footerPreviewOk() const { return isReadableImage(footerLogoPath()); }
    QString lastSavedText() const;
    QObject* filePickerObject() const { return _qmlPicker.get(); }
    const ReceiptConfig& config() const { return _config; }

    Q_INVOKABLE void pickLogo(bool header);
    Q_INVOKABLE void clearLogo(bool header);
    Q_INVOKABLE void save();

    // The lines of a text field: split at "\n", trailing white space stripped, empty pieces kept.
    static QStringList linesOf(const QString& text);

protected:
    void sessionSet() override;

private:
    QCoro::Task<void> reload();
    QCoro::Task<void> pick(bool header);
    QCoro::Task<void> runSave(ReceiptConfig config);

    bool _loading = true;
    QString _error;
    bool _saving = false;
    ReceiptConfig _config;
    QString _headerText;
    QString _footerText;
    std::unique_ptr<QmlFilePicker> _qmlPicker;
    std::shared_ptr<FilePicker> _picker;
};

} // namespace venquil
