#include "services/customer_api/customer_ar_cloud_push.h"

#include "core/json/peer_json.h"
#include "services/runtime/task_outcome.h"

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
    // A failure is left alone: the next change or the portal sync sends the customer again.
    auto posting =
        asOutcome<std::exception>(post(QStringLiteral("/customer/v1/ar/customers/upsert"), std::move(body)));
    co_await posting;
}

QCoro::Task<void> CustomerArCloudPush::pushInvoice(Json invoice) const {
    Json body = Json::object();
    body["invoices"] = Json::array({std::move(invoice)});
    // A failure is left alone: the invoice goes again with its next follow-up.
    auto posting =
        asOutcome<std::exception>(post(QStringLiteral("/customer/v1/ar/invoices/upsert"), std::move(body)));
    co_await posting;
}

namespace customer_ar_cloud_push_detail {

// The payment ids the cloud answered as accepted.
QSet<QString> acceptedPaymentIds(const QByteArray& answerBody) {
    QSet<QString> accepted;
    const Json json = parsePeerJson(answerBody);
    if (!json.is_object())
        return accepted;
    const auto list = json.find("accepted");
    if (list == json.end() || !list->is_array())
        return accepted;
    for (const auto& id : *list) {
        if (id.is_string())
            accepted.insert(QString::fromStdString(id.get<std::string>()));
    }
    return accepted;
}

} // namespace customer_ar_cloud_push_detail

QCoro::Task<QSet<QString>> CustomerArCloudPush::pushInvoicePayments(std::vector<Json> payments) const {
    if (payments.empty())
        co_return QSet<QString>();
    Json body = Json::object();
    body["payments"] = Json::array();
    for (auto& payment : payments)
        body["payments"].push_back(std::move(payment));
    auto posting = asOutcome<std::exception>(
        post(QStringLiteral("/customer/v1/ar/device/invoice-payments"), std::move(body)));
    const TaskOutcome<CustomerApiAnswer> answer = co_await posting;
    if (!answer || !answer->isSuccess())
        co_return QSet<QString>();
    const auto accepted = outcomeOf<std::exception>(
        [&answer] { return customer_ar_cloud_push_detail::acceptedPaymentIds(answer->body); });
    co_return accepted ? accepted.value() : QSet<QString>();
}

QCoro::Task<bool> CustomerArCloudPush::postInvoiceAction(QString invoiceId, QString action) const {
    auto posting = asOutcome<std::exception>([&] {
        return post(QStringLiteral("/customer/v1/ar/invoices/") + customerApiEncoded(invoiceId) +
                        QLatin1Char('/') + action,
                    Json::object());
    });
    const TaskOutcome<CustomerApiAnswer> answer = co_await posting;
    co_return answer && answer->isSuccess();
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
