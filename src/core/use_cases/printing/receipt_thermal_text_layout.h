#pragma once

// The text of a customer receipt or a table bill: the stored payload JSON becomes an ordered list of
// fixed-width Dutch lines interleaved with style markers, which the receipt renderer turns into ESC/POS
// bytes. Pure: no I/O, no clock, no state.

#include "core/json/qt_json.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace venquil {

// A style marker is an element that consists of exactly one of these control characters; they always come in
// pairs (large on/off, small on/off).
inline constexpr char16_t kReceiptMarkerLargeOn = 0x10; // double height and bold
inline constexpr char16_t kReceiptMarkerLargeOff = 0x11;
inline constexpr char16_t kReceiptMarkerSmallOn = 0x02; // the small font
inline constexpr char16_t kReceiptMarkerSmallOff = 0x03;

// A payload the layout cannot read. what() is the state error text of the print failure.
class ReceiptPayloadStateError : public std::logic_error {
public:
    explicit ReceiptPayloadStateError(const QString& message) : std::logic_error(message.toStdString()) {}
};

// Characters per line: "format"."charsPerLine" when it is an integer from 17 to 63, otherwise 40.
int readReceiptCharsPerLine(const Json& payload);

// The receipt's text elements in print order. Throws ReceiptPayloadStateError
// ("print.invalid_payload: ...") when "lines" is not a list or "totals" is not an object.
QStringList buildReceiptThermalTextLines(const Json& payload);

// A dash line and "Ref:" with the first 8 characters of the sale id (or of the fallback when the payload has
// none); empty when there is no reference.
QStringList buildReceiptReferenceTrailerLines(const Json& payload, const QString& fallbackReferenceId);

// The cashier's name and the register's label joined by " | "; absent when both are empty.
std::optional<QString> receiptKassierRegel(const Json& payload);

} // namespace venquil
