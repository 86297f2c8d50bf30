/*
 * Renders the payload of a test document as plain UTF-8 text, with fallback words for absent
 * values and an exception for a payload that is no JSON object.
 */
#include "core/use_cases/printing/test_print_renderer.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"
#include "core/printing/print_document_types.h"
#include "core/printing/print_targets.h"
#include "core/use_cases/printing/receipt_thermal_text_layout_helpers.h"

namespace venquil {

namespace {

// The member's text form, or `fallback` when it is missing or null.
QString testPrintRendererTextOr(const Json& payload, const char* key, const QString& fallback) {
    const Json* value = ReceiptTextHelpers::member(payload, key);
    // Only an absent or null member gets the fallback. An empty message stays empty and leaves a
    // blank line on the page.
    if (value == nullptr || value->is_null())
        return fallback;
    return ReceiptTextHelpers::valueText(value);
}

} // namespace

bool TestPrintRenderer::canRenderType(const QString& documentType) const {
    return documentType == PrintDocumentTypes::test();
}

PrintRenderPayload TestPrintRenderer::render(const PrintDocumentEntry& document,
                                             PrintTransport /*transport*/) const {
    const Json payload = parsePeerJsonOrThrow(document.payloadJson);
    // The helper below looks up members by key, so another JSON type is refused first.
    if (!payload.is_object())
        throw PrintStateError(QStringLiteral("print.invalid_payload: test payload should be object."));
    const QString message = testPrintRendererTextOr(payload, "message", QStringLiteral("Test print"));
    const QString target = testPrintRendererTextOr(payload, "targetId", QStringLiteral("unknown"));
    // Target "bar" with message "Hi" gives "VENQUIL TEST PRINT", "Target: bar", "Hi" and an empty
    // line.
    const QString text = QStringLiteral("VENQUIL TEST PRINT\nTarget: ") + target + QLatin1Char('\n') +
                         message + QStringLiteral("\n\n");
    return {text.toUtf8(), QString::fromLatin1(kEscPosContentType)};
}

} // namespace venquil
