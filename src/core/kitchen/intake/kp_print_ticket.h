#pragma once

// A kitchen-printer ticket of a TouchPoint till, read from a KPPRINT XML document or from plain ESC/POS
// printer text, and the one mapping of such a ticket to a kitchen event.

#include "core/domain/kitchen/kitchen_event.h"
#include "core/kitchen/intake/kitchen_station_resolver.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

class Clock;
class IdSource;

struct KpPrintItem {
    QString name;
    double quantity = 1;
    QString record; // the till's PLU record, possibly empty
    std::optional<QString> parentRecord;
    bool textMessage = false;
    bool condiment = false;
    std::optional<QString> departmentName;
    std::optional<QString> groupName;
    std::optional<QString> categoryNumber;

    // No parent record, neither a text message nor a condiment.
    bool isMainItem() const { return !parentRecord && !textMessage && !condiment; }

    bool operator==(const KpPrintItem&) const = default;
};

struct KpPrintTicket {
    QString consec; // always set
    std::optional<QString> table;
    std::optional<QString> check;
    std::optional<QString> collectionPoint;
    std::optional<QString> waiter;
    std::optional<QString> machine;
    std::optional<QString> customer;
    std::optional<QString> currentDate;
    std::optional<int> covers;
    std::vector<KpPrintItem> items;

    std::vector<KpPrintItem> mainItems() const;
    // "MACHINE|DATE|consec": machine trimmed in upper case, date trimmed in upper case with white space runs
    // made one space.
    QString dedupKey() const;
    // table-check, else table, else the consec without leading zeros.
    QString effectiveSourceRef() const;

    bool operator==(const KpPrintTicket&) const = default;
};

// What one ticket may hold: far above a real kitchen ticket (a few dozen lines), far below what would take
// the screen down. What is over is left out, and the listener logs it.
inline constexpr int kKitchenTicketMaxLines = 200;      // product lines
inline constexpr int kKitchenTicketMaxDetails = 20;     // condiments and messages of one product line
inline constexpr int kKitchenTicketMaxNameLength = 200; // characters of one name

struct KitchenTicketCut {
    int lines = 0;   // product lines left out (with their condiments and messages)
    int details = 0; // condiments and messages left out of lines that stay
    int names = 0;   // names cut short
    bool any() const { return lines > 0 || details > 0 || names > 0; }
    // "19799 regels, 0 opties/teksten, 0 namen ingekort (max. 200 regels per bon)"
    QString text() const;
};

// Keeps a ticket within the bounds above.
KitchenTicketCut boundKitchenTicket(KpPrintTicket& ticket);

class KpPrintParseException : public std::runtime_error {
public:
    explicit KpPrintParseException(const QString& message);
    const QString& message() const { return _message; }
    // "KpPrintParseException: " + message
    QString toString() const;

private:
    QString _message;
};

class KpPrintMapper {
public:
    explicit KpPrintMapper(KitchenStationResolver resolver = {});
    KpPrintMapper(KitchenStationResolver resolver, const Clock& clock, IdSource& ids);

    // UUID version 5 (URL namespace) of "kpprint://order/" + dedupKey, and "kpprint-" + dedupKey: the same
    // ticket sent again gives the same order and source event.
    static QString deterministicOrderId(const KpPrintTicket& ticket);
    static QString deterministicEventId(const KpPrintTicket& ticket);

    // One order-received event, or none when the ticket has no active line.
    std::optional<KitchenEvent> toKitchenEvent(const KpPrintTicket& ticket) const;

private:
    KitchenStationResolver _resolver;
    const Clock* _clock;
    IdSource* _ids;
};

} // namespace venquil
