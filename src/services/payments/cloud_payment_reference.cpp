/*
 * Reads loosely shaped JSON into values that callers can use without checking its form, and turns
 * a start's HTTP status into a provider result. Stored references fall back to an empty object or
 * no text, while parseAnswerBody lets its errors through. The start failures are all built by
 * immediateStartFailure and differ in their code and in whether a pending reference goes along.
 */
#include "services/payments/cloud_payment_reference.h"

#include "core/json/peer_json.h"

#include <string_view>

namespace venquil {

Json readExternalReferenceMap(const std::optional<QString>& reference) {
    if (!reference)
        return Json::object();
    Json parsed = parsePeerJson(*reference);
    // Valid JSON of another kind, such as [1] or 5, ends as an empty object just like broken text.
    if (parsed.is_discarded() || !parsed.is_object())
        return Json::object();
    return parsed;
}

// " abc " gives "abc"; "  " and the number 5 give none.
std::optional<QString> referenceText(const Json& reference, const char* key) {
    if (!reference.is_object())
        return std::nullopt;
    const auto it = reference.find(key);
    if (it == reference.end() || !it->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QString referenceJsonText(const Json& reference) {
    return jsonText(reference);
}

Json parseAnswerBody(const QByteArray& body) {
    return parsePeerJsonOrThrow(body);
}

// The pointer leads into `answer`, so it holds only while that object lives unchanged.
const Json* answerData(const Json& answer) {
    if (!answer.is_object())
        return nullptr;
    const auto it = answer.find("data");
    if (it == answer.end() || !it->is_object())
        return nullptr;
    return &*it;
}

bool hasJsonValue(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

// The number 42 and the text "42" both give "42", so the result no longer shows the value's type.
QString jsonValueText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return QString();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

PaymentProviderResult immediateStartFailure(QString code, std::optional<QString> reference) {
    return {PaymentProviderStartStatus::immediate_failure, std::move(reference), std::move(code)};
}

PaymentProviderResult uncertainStartFailure(const QString& errorText, const QString& pendingReference) {
    return immediateStartFailure(payment_provider_codes::kUncertainPrefix() + QLatin1Char(':') +
                                     customerApiErrorSnippet(errorText),
                                 pendingReference);
}

// The order of the tests matters: 501 must come before the test for 500 and up, or it would count
// as uncertain. A 503 keeps the pending reference; a 404 with the snippet "not found" gives the
// unreachable code followed by ":404 not found" and no reference.
std::optional<PaymentProviderResult> cloudTerminalStartRefusal(const CustomerApiAnswer& answer,
                                                               const QString& pendingReference) {
    const QString snippet = customerApiResponseSnippet(answer.body);
    const QString statusText = QString::number(answer.status);
    if (answer.status == 501)
        return immediateStartFailure(payment_provider_codes::kUnreachable() + QStringLiteral(":501 ") +
                                     snippet);
    if (answer.status == 422)
        return immediateStartFailure(QStringLiteral("provider.rejected:") + snippet);
    if (answer.status >= 500)
        return immediateStartFailure(payment_provider_codes::kUncertainPrefix() + QLatin1Char(':') +
                                         statusText + QLatin1Char(' ') + snippet,
                                     pendingReference);
    if (!answer.isSuccess())
        return immediateStartFailure(payment_provider_codes::kUnreachable() + QLatin1Char(':') + statusText +
                                     QLatin1Char(' ') + snippet);
    return std::nullopt;
}

} // namespace venquil
