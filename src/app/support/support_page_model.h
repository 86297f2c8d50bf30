#pragma once

// The support page ("Ondersteuning"): loads the support mode, hosts, last session and a diagnostics snapshot
// through the register's `SupportModule`, and offers the page's actions. Every rule and text of the page is
// here or in support_page_rules; the QML lays it out.

#include "core/repositories/journals/sync_event_outbox_repository.h"
#include "core/support/support_diagnostics.h"
#include "core/use_cases/fiscal/fiscal_chain_check.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

struct PosShellDependencies;
class PosShellSession;
class SupportModule;
class VenquilBackofficeContext;

// The register's support module, made on first use over its database.
SupportModule& supportModuleProvider(PosShellDependencies& dependencies);

class SupportPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")
    Q_PROPERTY(QObject* context READ contextObject WRITE setContextObject NOTIFY contextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(bool canManageSupport READ canManageSupport NOTIFY changed)
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY changed)
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(QString readinessTitle READ readinessTitle NOTIFY changed)
    Q_PROPERTY(QVariantList readinessLines READ readinessLines NOTIFY changed)
    Q_PROPERTY(QString versionWarning READ versionWarning NOTIFY changed)
    Q_PROPERTY(QVariantList networkRows READ networkRows NOTIFY networkChanged)
    Q_PROPERTY(QVariantList diagnosticsRows READ diagnosticsRows NOTIFY changed)
    Q_PROPERTY(bool chainRunning READ chainRunning NOTIFY changed)
    Q_PROPERTY(bool hasChainResult READ hasChainResult NOTIFY changed)
    Q_PROPERTY(QVariantMap chainCard READ chainCard NOTIFY changed)
    Q_PROPERTY(QString importStatus READ importStatus NOTIFY changed)
    Q_PROPERTY(QVariantList notReadyLines READ notReadyLines NOTIFY changed)

public:
    explicit SupportPageModel(QObject* parent = nullptr);

    QObject* contextObject() const;
    void setContextObject(QObject* context);

    bool loading() const { return _loading; }
    QString errorText() const { return _error; }
    bool hasSnapshot() const { return _snapshot.has_value(); }
    static QVariantMap texts();
    QVariantList chips() const;
    bool canManageSupport() const;
    int modeIndex() const;
    bool ready() const;
    QString readinessTitle() const;
    QVariantList readinessLines() const;
    QString versionWarning() const;
    QVariantList networkRows() const;
    QVariantList diagnosticsRows() const;
    bool chainRunning() const { return _chainRunning; }
    bool hasChainResult() const { return _chain.has_value(); }
    QVariantMap chainCard() const;
    QString importStatus() const { return _importStatus; }
    QVariantList notReadyLines() const;

    Q_INVOKABLE void reload();
    Q_INVOKABLE void copySupportId();
    Q_INVOKABLE void copyDiagnostics();
    Q_INVOKABLE void openRustDesk();
    Q_INVOKABLE void saveMode(int index);
    Q_INVOKABLE void validateImport(const QString& text);
    // True when the dialog closes (the text was acceptable).
    Q_INVOKABLE bool saveImport(const QString& text);
    Q_INVOKABLE void clearImportStatus();
    Q_INVOKABLE void controleerKeten();
    Q_INVOKABLE void openRustDeskWebsite();

    // The facts the snapshot is built from (the page's `_buildFacts`).
    SupportDeviceFacts buildFacts(VenquilSupportMode mode, const SupportLocalDeploymentRecord& record) const;

Q_SIGNALS:
    void contextChanged();
    void changed();
    void networkChanged();
    // "Open RustDesk" on a register that is not ready: the dialog lists `notReadyLines`.
    void notReadyRequested();
    // The import dialog closes after a store.
    void importDialogCloseRequested();
    void websiteOpened();

private:
    PosShellSession* session() const;
    SupportReadinessReport report() const;
    void snack(const QString& text, int ms, const QString& kind = QStringLiteral("default"));

    QPointer<VenquilBackofficeContext> _context;
    quint64 _generation = 0;
    bool _loading = true;
    QString _error;
    VenquilSupportMode _mode = VenquilSupportMode::onDemand;
    std::optional<SupportDiagnosticsSnapshot> _snapshot;
    std::optional<QDateTime> _lastSupport;
    std::optional<FiscalKetenUitslag> _chain;
    std::optional<SyncOutboxSoortStand> _outbox;
    bool _chainRunning = false;
    QString _importStatus;
    QMetaObject::Connection _networkWatch[3];
};

} // namespace venquil
