#pragma once

// The side dialogs the sales page opens (customer picker and editor, gift-card sale, return on a receipt,
// cash journal, online orders) as replaceable steps. The page operation builds what the dialog needs (the
// controller's operations as callbacks) and hands it to the step; the step shows its dialog and completes
// when the dialog is closed. Until those dialogs exist the default steps only tell the operator that they
// are not available yet; tests put their own steps in place and drive the callbacks.

#include "app/pos_shell/pos_shell_views.h"
#include "core/domain/sales/customer_entry.h"
#include "core/domain/sales/sale_entries.h"
#include "core/online/online_order_records.h"
#include "core/use_cases/sales/returns/linked_retour_command.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace venquil {

class HubHttpClient;
class PosShellController;

// The fields the customer editor saves: none keeps the stored value, an empty text clears it, any other
// text replaces it.
struct PosCustomerEdit {
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> companyName;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> street;
    std::optional<QString> houseNumber;
    std::optional<QString> postalCode;
    std::optional<QString> city;
    std::optional<QString> note;
};

// The save's outcome: `saved` false with the refusal's Dutch text when the update failed.
struct PosCustomerSaveResult {
    bool saved = false;
    std::optional<QString> message;

    bool operator==(const PosCustomerSaveResult&) const = default;
};

struct PosCustomerEditorRequest {
    QPointer<QObject> context;
    CustomerEntry customer;
    std::function<QCoro::Task<PosCustomerSaveResult>(PosCustomerEdit)> save;
};

struct PosCustomerPickerRequest {
    QPointer<QObject> context;
    std::optional<QString> activeCustomerId;
    std::function<QCoro::Task<std::vector<CustomerEntry>>()> loadCustomers;
    std::function<QCoro::Task<void>(QString customerId)> assignCustomer;
    std::function<QCoro::Task<void>()> clearCustomer;
    // Opens the customer editor for that customer; completes when it closes.
    std::function<QCoro::Task<void>(CustomerEntry customer)> editCustomer;
};

struct PosGiftCardIssueRequest {
    QPointer<QObject> context;
    QList<PosProductView> products;
    std::function<QCoro::Task<void>(std::optional<QString> linkedProductId, qint64 quantity,
                                    qint64 valueCents)>
        issue;
};

struct PosLinkedRetourRequest {
    QPointer<QObject> context;
    std::function<QCoro::Task<LinkedRetourLookupResult>(QString receiptNumber)> lookup;
    std::function<QCoro::Task<LinkedRetourLookupResult>(QString saleId)> choose;
    // The sale, the refund method id and its provider, the selected lines and the note; a message when the
    // return failed, else none.
    std::function<QCoro::Task<std::optional<QString>>(
        SaleEntry sale, QString refundPaymentMethodId, QString refundProvider,
        QList<LinkedRetourLineInput> lines, std::optional<QString> note)>
        execute;
};

struct PosCashJournalRequest {
    QPointer<QObject> context;
    QPointer<PosShellController> controller;
};

struct PosOnlineOrdersRequest {
    QPointer<QObject> context;
    QString userDisplayName;
    QString deviceId;
    QString locationId;
    QString tenantId;
    bool refundAllowed = false;
    // The main register's client when this register works through one; empty otherwise.
    std::function<std::shared_ptr<HubHttpClient>()> viaHoofdkassa;
    // The order's detail and whether it was still awaiting acceptance; a message to show or none.
    std::function<QCoro::Task<std::optional<QString>>(OnlineOrderDetail detail, bool wasAwaiting)> accepted;
    // True when at least one line was loaded into the active sale.
    std::function<QCoro::Task<bool>(OnlineOrderDetail detail)> settleAtRegister;
    std::function<QCoro::Task<std::optional<QString>>(OnlineOrderDetail detail)> cancelled;
};

// Each step completes when its dialog has closed. An empty step counts as not available.
struct PosSideDialogHooks {
    std::function<QCoro::Task<void>(PosCustomerPickerRequest)> customerPicker;
    std::function<QCoro::Task<void>(PosCustomerEditorRequest)> customerEditor;
    std::function<QCoro::Task<void>(PosGiftCardIssueRequest)> giftCardIssue;
    std::function<QCoro::Task<void>(PosLinkedRetourRequest)> linkedRetour;
    std::function<QCoro::Task<void>(PosCashJournalRequest)> cashJournal;
    std::function<QCoro::Task<void>(PosOnlineOrdersRequest)> onlineOrders;
};

} // namespace venquil
