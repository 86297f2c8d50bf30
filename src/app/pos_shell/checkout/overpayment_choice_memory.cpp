/*
 * Keeps the overpayment choice of each order as a small JSON object in the local key-value store.
 * Remembering replaces what the order had, reading turns damaged text into no choice, and
 * forgetting sets the same key to no value. All three build the key with one helper, so another
 * prefix would leave choices kept earlier out of reach.
 */
#include "app/pos_shell/checkout/overpayment_choice_memory.h"

#include "core/repositories/device/pos_local_kv_repository.h"

#include <nlohmann/json.hpp>

namespace venquil {

namespace overpayment_choice_memory_detail {

QString overpaymentChoiceKey(const QString& orderId) {
    return QStringLiteral("checkout.overpayment_choice.") + orderId;
}

// A missing, non-text or blank value reads as not chosen. The type is checked first because taking
// a string from another JSON type throws.
std::optional<QString> overpaymentChoiceText(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(found->get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace overpayment_choice_memory_detail

void rememberOverpaymentChoice(AppDatabase& database, const QString& orderId,
                               const RememberedOverpaymentChoice& choice) {
    using namespace overpayment_choice_memory_detail;
    // A kind without a choice is left out. With neither chosen an empty object is stored, which
    // reads back as a remembered choice with both parts unset, not as none.
    nlohmann::json object = nlohmann::json::object();
    if (choice.cash)
        object["cash"] = choice.cash->toStdString();
    if (choice.electronic)
        object["electronic"] = choice.electronic->toStdString();
    PosLocalKvRepository(database).setString(overpaymentChoiceKey(orderId),
                                             QString::fromStdString(object.dump()));
}

std::optional<RememberedOverpaymentChoice> rememberedOverpaymentChoice(AppDatabase& database,
                                                                       const QString& orderId) {
    using namespace overpayment_choice_memory_detail;
    const std::optional<QString> stored =
        PosLocalKvRepository(database).getString(overpaymentChoiceKey(orderId));
    if (!stored)
        return std::nullopt;
    // The last argument turns parse exceptions off; unreadable text then gives a discarded value,
    // which fails the object check below.
    const nlohmann::json object = nlohmann::json::parse(stored->toStdString(), nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    return RememberedOverpaymentChoice{overpaymentChoiceText(object, "cash"),
                                       overpaymentChoiceText(object, "electronic")};
}

void forgetOverpaymentChoice(AppDatabase& database, const QString& orderId) {
    PosLocalKvRepository(database).setString(overpayment_choice_memory_detail::overpaymentChoiceKey(orderId),
                                             std::nullopt);
}

} // namespace venquil
