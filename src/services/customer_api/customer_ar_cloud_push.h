#pragma once

// Pushes accounts-receivable data (customers, invoice payments, invoice e-mail requests) to the cloud
// portal through the customer API. One shared instance exists when a customer API base address is
// configured. Runs on the event loop.

#include "core/json/qt_json.h"
#include "services/customer_api/customer_api_http.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace venquil {

class CustomerArCloudPush {
public:
    static constexpr int kDefaultTimeoutMs = 15000;

    CustomerArCloudPush(QNetworkAccessManager& network, std::optional<QString> baseUrl,
                        PosDeviceIdentity identity, int timeoutMs = kDefaultTimeoutMs)
        : _network(network), _baseUrl(std::move(baseUrl)), _identity(std::move(identity)),
          _timeoutMs(timeoutMs) {}

    // POST "/customer/v1/ar/customers/upsert" with "customers" = [customer]. Never fails.
    QCoro::Task<void> pushCustomer(Json customer) const;
    // POST "/customer/v1/ar/invoices/upsert" with "invoices" = [invoice]. Never fails.
    QCoro::Task<void> pushInvoice(Json invoice) const;

    // POST "/customer/v1/ar/device/invoice-payments" with "payments" = the list; the ids in the answer's
    // "accepted" list. Empty for an empty input, any error or another answer shape.
    QCoro::Task<QSet<QString>> pushInvoicePayments(std::vector<Json> payments) const;

    // POST "/customer/v1/ar/invoices/<id>/send-email" (or "/send-reminder") with {}; true on a 2xx status,
    // false on any other status or error.
    QCoro::Task<bool> sendInvoiceEmail(QString invoiceId) const;
    QCoro::Task<bool> sendInvoiceReminder(QString invoiceId) const;

private:
    // Throws on a missing base address or no HTTP answer.
    QCoro::Task<CustomerApiAnswer> post(QString path, Json body) const;
    QCoro::Task<bool> postInvoiceAction(QString invoiceId, QString action) const;

    QNetworkAccessManager& _network;
    std::optional<QString> _baseUrl;
    PosDeviceIdentity _identity;
    int _timeoutMs;
};

} // namespace venquil
