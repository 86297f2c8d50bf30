#pragma once

// Small pieces shared by the cloud payment providers: the attempt's external reference (a JSON object
// stored as text), the "data" object of a customer API answer, and the start answers of a cloud terminal.

#include "core/integrations/payments/payment_provider.h"
#include "core/json/qt_json.h"
#include "services/customer_api/customer_api_http.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace venquil {

// The reference parsed as a JSON object; an empty object when it is absent, does not parse or is no object.
Json readExternalReferenceMap(const std::optional<QString>& reference);

// The value under `key` when it is a text that is not empty after trimming, trimmed; else none.
std::optional<QString> referenceText(const Json& reference, const char* key);

// The compact JSON text of a reference object, as stored on the attempt.
QString referenceJsonText(const Json& reference);

// The answer body parsed as JSON; throws the JSON library's parse error for a body that is not JSON, and
// std::invalid_argument for one nested or sized beyond the limits for peer data.
Json parseAnswerBody(const QByteArray& body);

// The object under "data" of an answer, or nullptr when the answer is no object or has no such object.
const Json* answerData(const Json& answer);

// True when `key` is present and not null.
bool hasJsonValue(const Json& object, const char* key);

// The value under `key` as text: a text as it stands, any other value in its JSON form; "" when absent or
// null.
QString jsonValueText(const Json& object, const char* key);

// An immediate failure of a start with its code and, for uncertain outcomes, the reference to keep.
PaymentProviderResult immediateStartFailure(QString code, std::optional<QString> reference = std::nullopt);

// A cloud terminal start that got no answer: the terminal may take the payment all the same, so the
// failure is uncertain and keeps the pending reference for reconciliation.
PaymentProviderResult uncertainStartFailure(const QString& errorText, const QString& pendingReference);

// The failure a cloud terminal's start answer stands for: 501 unreachable, 422 rejected, other 5xx
// uncertain (with the pending reference), anything else outside 2xx unreachable. None for a 2xx answer.
std::optional<PaymentProviderResult> cloudTerminalStartRefusal(const CustomerApiAnswer& answer,
                                                               const QString& pendingReference);

} // namespace venquil
