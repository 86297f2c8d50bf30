#include "services/customer_api/customer_ar_cloud_push.h"

#include <exception>

namespace venquil {

QCoro::Task<CustomerApiAnswer> CustomerArCloudPush::post(QString path, Json body) const {
    const QUrl url = customerApiUrl(_baseUrl, path);
    auto answering = customerApiSend(
        _network, "POST",
        customerApiRequest(url, _identity, _timeoutMs, QByteArray(kCustomerApiJsonContentType)),
        QByteArray::fromStdString(body.dump()));
    co_return co_await answering;
}

QCoro::Task<void> CustomerArCloudPush::pushCustomer(Json customer) const {
    Json body = Json::object();
    body["customers"] = Json::array({std::move(customer)});
    try {
        auto posting = post(QStringLiteral("/customer/v1/ar/customers/upsert"), std::move(body));
        co_await posting;
    } catch (const std::exception&) {
        // The next change or the portal sync sends the customer again.
    }
}

QCoro::Task<QSet<QString>> CustomerArCloudPush::pushInvoicePayments(std::vector<Json> payments) const {
    QSet<QString> accepted;
    if (payments.empty())
        co_return accepted;
    Json body = Json::object();
    body["payments"] = Json::array();
    for (auto& payment : payments)
        body["payments"].push_back(std::move(payment));
    try {
        auto posting = post(QStringLiteral("/customer/v1/ar/device/invoice-payments"), std::move(body));
        const CustomerApiAnswer answer = co_await posting;
        if (!answer.isSuccess())
            co_return accepted;
        const Json json = Json::parse(answer.body.toStdString(), nullptr, false);
        if (!json.is_object())
            co_return accepted;
        const auto list = json.find("accepted");
        if (list == json.end() || !list->is_array())
            co_return accepted;
        for (const auto& id : *list) {
            if (id.is_string())
                accepted.insert(QString::fromStdString(id.get<std::string>()));
        }
    } catch (const std::exception&) {
        accepted.clear();
    }
    co_return accepted;
}

QCoro::Task<bool> CustomerArCloudPush::postInvoiceAction(QString invoiceId, QString action) const {
    try {
        auto posting = post(QStringLiteral("/customer/v1/ar/invoices/") + customerApiEncoded(invoiceId) +
                                QLatin1Char('/') + action,
                            Json::object());
        const CustomerApiAnswer answer = co_await posting;
        co_return answer.isSuccess();
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<bool> CustomerArCloudPush::sendInvoiceEmail(QString invoiceId) const {
    auto sending = postInvoiceAction(std::move(invoiceId), QStringLiteral("send-email"));
    co_return co_await sending;
}

QCoro::Task<bool> CustomerArCloudPush::sendInvoiceReminder(QString invoiceId) const {
    auto sending = postInvoiceAction(std::move(invoiceId), QStringLiteral("send-reminder"));
    co_return co_await sending;
}

} // namespace venquil
