#pragma once

// How a cash drawer command reaches the drawer itself: the kick pulse goes out through the location's
// drawer printer, which lives on the event loop. The command calls this only after its transaction has
// committed, so a drawer that opens always has its booking stored.

#include <QString>

namespace venquil {

class CashDrawerOpener {
public:
    virtual ~CashDrawerOpener() = default;
    // Opens the drawer of the location when a drawer printer is configured; does nothing otherwise.
    // Must return promptly (the implementation hands the kick to the event loop without waiting for
    // it); a failure to open is the implementation's to report and never undoes the booking.
    virtual void kickIfConfigured(const QString& locationId) = 0;
};

} // namespace venquil
