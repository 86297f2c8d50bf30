#pragma once

// View model of the settings page "Instellingen": its three tabs. Beside it the base of the three panel
// view models: the register's session from the back-office context, and the save pattern — run the
// setter, and answer a refused change with the refusal snack.

#include "app/backoffice/admin/venquil_backoffice_context.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

namespace venquil {

class PosShellSession;
class VenquilSettingsMutationService;

class SettingsPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString title READ title CONSTANT)
    // {value, label, id, icon} of "algemeen", "pin" and "klantendisplay".
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY sectionChanged)

public:
    explicit SettingsPageModel(QObject* parent = nullptr) : QObject(parent) {}

    QString title() const { return QStringLiteral("Instellingen"); }
    QVariantList tabs() const;
    QString section() const { return _section; }
    void setSection(const QString& section);

Q_SIGNALS:
    void sectionChanged();

private:
    QString _section = QStringLiteral("algemeen");
};

class SettingsPanelModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY contextChanged)

public:
    explicit SettingsPanelModel(QObject* parent = nullptr) : QObject(parent) {}

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    // The register's session (tests set it directly); null without one.
    void setSession(PosShellSession* session);
    PosShellSession* session() const;

    using SaveWork = std::function<QCoro::Task<void>()>;
    // Runs the setter. While the panel exists: a success calls `succeeded`; a failure calls `failed`, after
    // the refusal snack for a SettingsPermissionException (other failures are logged).
    void save(SaveWork work, std::function<void()> succeeded = {}, std::function<void()> failed = {});
    // `save` of a setter of the session's mutation service; nothing without a session.
    template <typename Call> void saveThrough(Call call) {
        if (!_session)
            return;
        VenquilSettingsMutationService* service = &mutationService();
        save([service, call] { return call(*service); });
    }
    // The refusal snack of the settings panels.
    void showRefusal();

Q_SIGNALS:
    void contextChanged();
    void changed();
    void snackShown(const QString& text, int durationMs);

protected:
    VenquilSettingsMutationService& mutationService() const;
    // Called once a session is known: connect the watched values and start the loads.
    virtual void sessionSet() {}

private:
    QPointer<VenquilBackofficeContext> _context;
    QPointer<PosShellSession> _session;
};

} // namespace venquil
