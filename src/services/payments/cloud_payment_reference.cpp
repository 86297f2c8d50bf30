#include "services/payments/cloud_payment_reference.h"

namespace venquil {

Json readExternalReferenceMap(const std::optional<QString>& reference) {
    if (!reference)
        return Json::object();
    Json parsed = Json::parse(reference->toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return Json::object();
    return parsed;
}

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
    return Json::parse(body.toStdString());
}

const Json* answerData(const Json& answer) {
    if (!answer.is_object())
        return nullptr;
    const auto it = answer.find("data");
    if (it == answer.end() || !it->is_object())
        return nullptr;
    return &*it;
}

} // namespace venquil
