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

#include <utility>

namespace venquil {

class VenquilLocalPosUserAdminService;

class UsersAdminTab : public QObject {
    Q_OBJECT

public:
    explicit UsersAdminTab(QObject* parent = nullptr) : QObject(parent) {}

    QObject* pageModelObject() const { return _page.data(); }
    void setPageModelObject(QObject* model) { setPageModel(qobject_cast<UsersPageModel*>(model)); }
    virtual void setPageModel(UsersPageModel* model) = 0;
    virtual bool canEdit() const = 0;

Q_SIGNALS:
    void changed();

protected:
    // Follows `model`'s changes instead of the previous page's; false when it is the same page.
    bool attachPage(UsersPageModel* model);
    VenquilLocalPosUserAdminService* service() const { return _page ? _page->service() : nullptr; }

    // Sets `field` and tells when `editable` and the value differs.
    template <typename T> void changeField(bool editable, T& field, const T& value) {
        if (!editable || field == value)
            return;
        field = value;
        Q_EMIT changed();
    }

    // Opens the add dialog afresh, or closes it unless it is saving; `generation` counts the dialogs.
    template <typename Dialog> void openDialog(Dialog& dialog, quint64& generation) {
        if (!canEdit() || dialog.open)
            return;
        ++generation;
        dialog = Dialog{};
        dialog.open = true;
        Q_EMIT changed();
    }
    template <typename Dialog> void closeDialog(Dialog& dialog, quint64& generation) {
        if (!dialog.open || dialog.saving)
            return;
        ++generation;
        dialog = Dialog{};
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

    QPointer<UsersPageModel> _page;
};

} // namespace venquil
