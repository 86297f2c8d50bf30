#pragma once

// What the users tab and the roles tab share: the page they belong to, a field of a panel or dialog that
// changes only while it may, and one admin call for a panel or dialog. The call marks it busy while it runs;
// an answer for a panel or dialog that closed meanwhile changes nothing, and a failure is told by the page.

#include "app/backoffice/users/users_page_model.h"
#include "core/runtime/owner_guard.h"
#include "services/runtime/task_outcome.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace venquil {

class VenquilLocalPosUserAdminService;

// The row of `rows` with id `id`; none when no row has it.
template <typename Row>
std::optional<Row> rowWithId(const std::vector<Row>& rows, const std::optional<QString>& id) {
    for (const Row& row : rows)
        if (id && row.id == *id)
            return row;
    return std::nullopt;
}

// The fields every add dialog has; a tab's own dialog adds its fields.
struct AdminDialog {
    bool open = false;
    QString name;
    bool saving = false;
};

class UsersAdminTab : public QObject {
    Q_OBJECT

    Q_PROPERTY(QObject* pageModel READ pageModelObject WRITE setPageModelObject NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(QString melding READ melding NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool createOpen READ createOpen NOTIFY changed)
    Q_PROPERTY(QString createName READ createName WRITE setCreateName NOTIFY changed)
    Q_PROPERTY(bool createSaving READ createSaving NOTIFY changed)

public:
    // The page's section the tab shows: whether changes are allowed and its notice come from there.
    enum class Section { users, roles };
    UsersAdminTab(Section section, QObject* parent) : QObject(parent), _section(section) {}

    QObject* pageModelObject() const { return _page.data(); }
    void setPageModelObject(QObject* model) { setPageModel(qobject_cast<UsersPageModel*>(model)); }
    // Follows `model`'s changes instead of the previous page's and loads the list again.
    void setPageModel(UsersPageModel* model);
    bool canEdit() const;
    QString melding() const;
    bool loading() const { return _loading; }
    QString error() const { return _error.value_or(QString()); }

    bool createOpen() const { return createState().open; }
    QString createName() const { return createState().name; }
    void setCreateName(const QString& name);
    bool createSaving() const { return createState().saving; }

    Q_INVOKABLE void openCreate();
    Q_INVOKABLE void cancelCreate();
    Q_INVOKABLE void submitCreate();
    virtual QCoro::Task<void> submitCreateTask() = 0;
    virtual void reload() = 0;

Q_SIGNALS:
    void changed();

protected:
    // The tab's add dialog, and putting it back to a fresh one.
    virtual const AdminDialog& createState() const = 0;
    AdminDialog& createState() { return const_cast<AdminDialog&>(std::as_const(*this).createState()); }
    virtual void resetCreate() = 0;
    // The add dialog may change while it is open and not saving.
    bool createEditable() const { return createState().open && !createState().saving; }

    VenquilLocalPosUserAdminService* service() const { return _page ? _page->service() : nullptr; }

    // Sets `field` and tells when `editable` and the value differs.
    template <typename T> void changeField(bool editable, T& field, const T& value) {
        if (!editable || field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    // Runs `call()` for the panel or dialog counted by `generation`, with `busy` set while it runs. True when
    // the call succeeded for the panel still open; false when the panel closed meanwhile or it failed (the
    // page told why). `busy` and `generation` are fields of this object.
    template <typename Call>
    QCoro::Task<bool> runAdminCall(Call callArg, bool& busy, const quint64& generation, QString failureArg) {
        const Call call = std::move(callArg);
        const QString failure = std::move(failureArg);
        const quint64 asked = generation;
        busy = true;
        Q_EMIT changed();
        auto running = asOutcome(call());
        const auto outcome = co_await guard(this, running);
        if (asked != generation)
            co_return false;
        busy = false;
        Q_EMIT changed();
        co_return _page->succeeded(outcome, failure);
    }

    const Section _section;
    QPointer<UsersPageModel> _page;
    bool _loading = true;
    std::optional<QString> _error;
    quint64 _dialog = 0; // grows with every add dialog: an answer for an older one is dropped
};

} // namespace venquil
