#pragma once

// Small readers shared by the cloud payment providers: the attempt's external reference (a JSON object
// stored as text) and the "data" object of a customer API answer.

#include "core/json/qt_json.h"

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

// The answer body parsed as JSON; throws the JSON library's parse error for a body that is not JSON.
Json parseAnswerBody(const QByteArray& body);

// The object under "data" of an answer, or nullptr when the answer is no object or has no such object.
const Json* answerData(const Json& answer);

} // namespace venquil
