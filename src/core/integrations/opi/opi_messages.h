#pragma once

// The XML messages exchanged with a card terminal over OPI: builders for everything the register sends and
// one parser for everything it receives, with the records that carry the parsed content. Pure functions;
// transport and time limits belong to the terminal client.

#include "core/json/qt_json.h"
#include "core/runtime/clock.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <variant>

namespace venquil {

enum class OpiRequestType { cardPayment };
// "CardPayment".
QString toString(OpiRequestType type);

// A card payment to send.
struct OpiCardServiceRequest {
    QString requestId; // the attempt's idempotency key; sent as its numeric RequestID
    QString workstationId;
    OpiRequestType requestType = OpiRequestType::cardPayment;
    qint64 amountCents = 0; // above zero
    QString currency = QStringLiteral("EUR");

    bool operator==(const OpiCardServiceRequest&) const = default;
};

enum class OpiOverallResult {
    success,
    failure,
    deviceUnavailable,
    printLastTicket,
    parsingError,
    validationError,
    missingMandatoryData,
    unknown
};
// Trimmed and case-insensitive; anything else (an aborted payment, a missing attribute) is unknown.
OpiOverallResult opiOverallResultFromString(const std::optional<QString>& text);

// What the register keeps of a paid card payment.
struct OpiReceiptData {
    QString authCode;
    QString terminalId;
    QString cardType;
    QString maskedPan;
    QStringList customerReceiptLines;
    QStringList merchantReceiptLines;
    bool signatureRequired = false;
    bool identificationRequired = false;

    // Keys in order: "provider" ("ccv_its"), then the fields above.
    Json toJson() const;
    // Compact JSON text; becomes the external reference of the completed attempt.
    QString toJsonString() const;

    bool operator==(const OpiReceiptData&) const = default;
};

struct OpiCardServiceResponse {
    QString requestId;
    QString workstationId;
    QString requestType;
    OpiOverallResult overallResult = OpiOverallResult::unknown;
    std::optional<OpiReceiptData> receiptData; // with success only

    bool operator==(const OpiCardServiceResponse&) const = default;
};

// A request of the terminal to show, print or journal something.
struct OpiDeviceRequest {
    QString requestId;
    std::optional<QString> displayText; // cashier display: its lines joined into one
    QString outDeviceTarget;
    QStringList printLines;    // printer output
    QStringList eJournalLines; // electronic journal summary

    bool isPrinterOutput() const;
    bool isEJournal() const;

    bool operator==(const OpiDeviceRequest&) const = default;
};

using OpiMessage = std::variant<OpiDeviceRequest, OpiCardServiceResponse>;

// Thrown by the parser for text that is not well-formed XML.
class OpiFormatException : public std::runtime_error {
public:
    explicit OpiFormatException(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

class CcvItsOpiMessages {
public:
    static const QString& kNamespace() {
        static const QString value = QStringLiteral("http://www.nrf-arts.org/IXRetail/namespace");
        return value;
    }

    // A stable RequestID of 1 to 8 digits for any text: the same key always gives the same id.
    static QString toNumericRequestId(const QString& text);

    // The card payment; POSTimeStamp is the clock's time.
    static QString buildCardServiceRequest(const OpiCardServiceRequest& request,
                                           const Clock& clock = SystemClock::instance());
    // Aborts the payment whose idempotency key is given.
    static QString buildAbortRequest(const QString& requestId, const QString& workstationId,
                                     const Clock& clock = SystemClock::instance());
    // Asks for the last ticket again; the request id is sent as given.
    static QString buildTicketReprint(const QString& requestId, const QString& workstationId,
                                      const Clock& clock = SystemClock::instance());
    static QString buildRepeatLastMessage(const QString& workstationId);
    // The answer to a device request for the given output target.
    static QString buildDeviceResponse(const QString& target, const QString& requestId,
                                       const QString& workstationId);

    // A DeviceRequest or CardServiceResponse; any other root gives an empty device request. Throws
    // OpiFormatException for text that is not XML.
    static OpiMessage parseMessage(const QString& xml);

    // Attribute escaping of texts from settings or the terminal.
    static QString escape(const QString& text);
    // Euros with a point and two decimals.
    static QString formatAmount(qint64 cents);
    // UTC, ISO 8601 with milliseconds and "Z".
    static QString isoTimestamp(const QDateTime& time);
};

} // namespace venquil
