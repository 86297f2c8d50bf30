#pragma once

// The two small tickets of the receipt printer: the gift card ("KADOBON" with its code as text and as a
// CODE128 barcode, its value and validity) and the order number a customer takes along at the counter.

#include "core/printing/print_document_renderer.h"

#include <QString>
#include <QTimeZone>

#include <stdexcept>

namespace venquil {

// A ticket payload that is no JSON object, or a gift-card key of the wrong type. what() is the failure text.
class TicketPayloadTypeError : public std::invalid_argument {
public:
    explicit TicketPayloadTypeError(const QString& message) : std::invalid_argument(message.toStdString()) {}
};

// Dash lines of a gift card are at most this long, whatever "charsPerLine" asks.
inline constexpr int kGiftCardMaxCharsPerLine = 255;

// "gift_card".
class GiftCardEscPosRenderer : public PrintDocumentRenderer {
public:
    // The expiry date is printed in this zone: the device's own unless a test says otherwise.
    explicit GiftCardEscPosRenderer(QTimeZone zone = QTimeZone::systemTimeZone());

    bool canRenderType(const QString& documentType) const override;
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;

private:
    QTimeZone _zone;
};

// "order_number_ticket".
class OrderNumberTicketEscPosRenderer : public PrintDocumentRenderer {
public:
    bool canRenderType(const QString& documentType) const override;
    PrintRenderPayload render(const PrintDocumentEntry& document, PrintTransport transport) const override;
};

} // namespace venquil
