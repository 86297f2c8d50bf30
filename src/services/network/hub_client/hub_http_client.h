#pragma once

// This register's client of its main register over the LAN. The LAN runtime owns the concrete client and
// hands it out while it is connected; callers never build one themselves.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace venquil {

class HubHttpClient {
public:
    virtual ~HubHttpClient() = default;

    // Sends one rendered print job to the main register, which prints it on its printer of `roleKey`
    // ("p1".."p8"). Completes when the main register accepted it; throws "hub.print_unreachable: ..." or
    // "hub.print_failed: ..." otherwise.
    virtual QCoro::Task<void> stuurPrintNaarHoofdkassa(QByteArray bytes, QString documentId,
                                                       QString documentType, QString roleKey) = 0;
};

} // namespace venquil
