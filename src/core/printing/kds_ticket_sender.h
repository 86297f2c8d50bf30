#pragma once

// Sends one kitchen ticket envelope to a kitchen screen: one TCP connection per ticket, write, close. Core
// calls it inside a database job; the implementation runs the socket on the event loop and waits.

#include <QByteArray>
#include <QString>

#include <optional>

namespace venquil {

class KdsTicketSender {
public:
    virtual ~KdsTicketSender() = default;
    // None when the bytes were written and the connection closed; otherwise the error text.
    virtual std::optional<QString> send(const QString& host, qint64 port, const QByteArray& bytes) = 0;
};

} // namespace venquil
