#pragma once

// What the back-office service tests share: the signed-in users and a main register whose invoice
// answers are scripted.

#include "services/backoffice/backoffice_access.h"
#include "services/backoffice/hoofdkassa_factuur_route.h"

#include <QCoroTask>
#include <QStringList>

#include <optional>
#include <vector>

namespace venquil::testing {

namespace detail {
template <typename T> QCoro::Task<void> storeResult(QCoro::Task<T> task, std::optional<T>* out) {
    *out = co_await task;
}
} // namespace detail

// Waits on the event loop for a task whose value has no default constructor (QCoro::waitFor needs one).
template <typename T> T awaitResult(QCoro::Task<T> task) {
    std::optional<T> out;
    QCoro::waitFor(detail::storeResult(std::move(task), &out));
    return std::move(*out);
}

inline BackofficeUser managerUser() {
    BackofficeUser user;
    user.user.userId = QStringLiteral("user-manager");
    user.user.role = VenquilUserRole::manager;
    user.user.displayName = QStringLiteral("Manager");
    user.permissions = PermissionSettings::basicCashier();
    user.permissions.canChangeSettings = true;
    return user;
}

inline BackofficeUser cashierUser() {
    BackofficeUser user;
    user.user.userId = QStringLiteral("user-cashier");
    user.user.role = VenquilUserRole::cashier;
    user.user.displayName = QStringLiteral("Kassa");
    user.permissions = PermissionSettings::basicCashier();
    return user;
}

// A main register that answers invoice lists and mail requests as scripted and records what it was asked.
class ScriptedHoofdkassa : public HoofdkassaFactuurClient {
public:
    QCoro::Task<std::optional<Json>> facturenOpvragen(bool alleenOpen, std::optional<QString> customerId,
                                                      std::chrono::milliseconds wachttijd) override {
        asked.push_back({alleenOpen, customerId, wachttijd});
        co_return invoices;
    }
    QCoro::Task<bool> factuurMailen(QString invoiceId, bool herinnering) override {
        mailed << invoiceId + (herinnering ? QStringLiteral(":herinnering") : QStringLiteral(":factuur"));
        co_return mailAccepted;
    }

    struct Question {
        bool alleenOpen;
        std::optional<QString> customerId;
        std::chrono::milliseconds wachttijd;
    };
    std::optional<Json> invoices; // none: the main register does not answer
    bool mailAccepted = true;
    std::vector<Question> asked;
    QStringList mailed;
};

} // namespace venquil::testing
