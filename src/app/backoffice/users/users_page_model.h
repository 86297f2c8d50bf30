#pragma once

// View model of the users page "Gebruikersbeheer": the chosen tab, and for both tabs whether changes are
// allowed and the notice that says where users and roles are kept instead. Follows the signed-in user's
// rights, the LAN settings and the portal's push flag live.

#include "app/backoffice/admin/venquil_backoffice_context.h"
#include "app/backoffice/users/users_page_rules.h"
#include "core/commands/command_result.h"
#include "services/runtime/task_outcome.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace venquil {

class PosShellSession;
class RolesTabModel;

class VenquilBackofficeContext;
class VenquilLocalPosUserAdminService;

class UsersPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/backoffice/admin/venquil_backoffice_context.h")

    // The sales page's back-office context: the session and the floating notice for the snacks.
    Q_PROPERTY(VenquilBackofficeContext* context READ context WRITE setContext NOTIFY changed)
    Q_PROPERTY(QString title READ title CONSTANT)
    // {value, label, id, icon} of "gebruikers" and "rollen".
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(QString section READ section WRITE setSection NOTIFY changed)
    Q_PROPERTY(bool usersCanEdit READ usersCanEdit NOTIFY changed)
    Q_PROPERTY(QString usersMelding READ usersMelding NOTIFY changed)
    Q_PROPERTY(bool rolesCanEdit READ rolesCanEdit NOTIFY changed)
    Q_PROPERTY(QString rolesMelding READ rolesMelding NOTIFY changed)
    // The tables module is on (the checklist shows "Tafels").
    Q_PROPERTY(bool tablesEnabled READ tablesEnabled NOTIFY changed)

public:
    explicit UsersPageModel(QObject* parent = nullptr);

    VenquilBackofficeContext* context() const { return _context; }
    void setContext(VenquilBackofficeContext* context);
    // The register's session; snacks go to `snackSink` (none: only the signal).
    void setSession(PosShellSession* session);
    void setSnackSink(std::function<void(const QString& text, int durationMs)> sink) {
        _snackSink = std::move(sink);
    }
    PosShellSession* session() const;
    // Null without a session.
    VenquilLocalPosUserAdminService* service() const;

    QString title() const { return QStringLiteral("Gebruikersbeheer"); }
    QVariantList tabs() const;
    QString section() const { return _section; }
    // Leaving the roles tab with unsaved changes asks first (the tab's question) and switches afterwards.
    void setSection(const QString& section);
    // The shown roles tab, asked before the tab or the page is left.
    void setRolesTab(RolesTabModel* tab);
    // True when leaving now would drop unsaved changes: the question is asked and `proceed` runs after it.
    bool holdLeave(std::function<void()> proceed);

    UsersPageSituation situation() const;
    bool mayChange() const;
    bool usersCanEdit() const { return usersTabRule(situation()).editable && mayChange(); }
    QString usersMelding() const { return usersTabRule(situation()).melding.value_or(QString()); }
    bool rolesCanEdit() const { return rolesTabRule(situation()).editable && mayChange(); }
    QString rolesMelding() const { return rolesTabRule(situation()).melding.value_or(QString()); }
    bool tablesEnabled() const;

    // Shows a snack; `durationMs` 0 is the notice's default.
    void showSnack(const QString& text, int durationMs = 0);

    // The end of a command run of a tab: true when it succeeded; a returned failure shows its own message
    // as a snack, else `fallback`; an error outside the bus shows nothing.
    template <typename T>
    bool succeeded(const TaskOutcome<CommandResult<T>>& outcome, const QString& fallback) {
        if (!outcome)
            return false;
        if (outcome.value().isFailure()) {
            showSnack(failureSnack(outcome.value().error().message, fallback));
            return false;
        }
        return true;
    }

Q_SIGNALS:
    void changed();
    void snackShown(const QString& text, int durationMs);

private:
    void watch();

    QPointer<VenquilBackofficeContext> _context;
    QPointer<PosShellSession> _session;
    QPointer<RolesTabModel> _rolesTab;
    QString _section = QStringLiteral("gebruikers");
    std::vector<QMetaObject::Connection> _connections;
    std::function<void(const QString&, int)> _snackSink;
};

} // namespace venquil
