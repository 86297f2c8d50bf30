/*
 * Reads the stored routing text into printer slots and role assignments, writes it back as version
 * 2, and builds and takes apart the print target ids derived from printer ids. Both decoders share
 * the same helpers: a wrong version or a missing printer list rejects the whole text, while a bad
 * printer or category entry is merely left out. Version 1 is converted after decoding, so users of
 * decodeAny see one shape. Target ids are built from the slug of a printer id, so what is parsed
 * back out of them is that slug.
 */
#include "core/printing/network_printer_routing.h"

#include "core/json/peer_json.h"
#include "core/json/qt_json.h"

#include <array>
#include <cmath>

namespace venquil {

namespace {

// Constant-initialised: other files' code may build target ids during static start-up.
constexpr QLatin1String kTargetPrefix("vqnet__");

// Suffixes in the order they are tested against a target id ("__ord" before "__ord_num" on purpose:
// an order-number ticket target parses to the same printer as its order target).
constexpr std::array<QLatin1String, 6> kRoleSuffixes = {
    QLatin1String("__rcpt"),  QLatin1String("__ord"),   QLatin1String("__pos_rpt"),
    QLatin1String("__x_rpt"), QLatin1String("__z_rpt"), QLatin1String("__ord_num"),
};

// A TCP port is 16 bits; 0 is what printers without a network address carry.
constexpr qint64 kMaxRoutingPort = 65535;

// Blank text, text that does not parse and JSON whose top level is no object all end as none, so
// the decoders need a single check.
std::optional<Json> parseObject(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // The routing also arrives from the portal: parsed with the nesting and size limits of peer data.
    Json value = parsePeerJson(text);
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// The text form of a JSON value as a loose reader sees it: strings bare, everything else as JSON.
QString textForm(const Json& value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Accepts a whole decimal number with blanks around it: " 9100 " gives 9100, while "9100.5",
// "true" and empty text give none.
std::optional<qint64> parseInteger(const QString& text) {
    bool ok = false;
    const qint64 parsed = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// Integers as they are, other numbers truncated; none for a number that does not fit in 64 bits.
std::optional<qint64> numberAsInteger(const Json& value) {
    if (value.is_number_integer())
        return peerJsonInt64(value);
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound lies just below 2^63 (about 9.22e18), so the cast below cannot overflow;
        // infinities and NaN have no integer form and are turned away first.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return std::nullopt;
        return static_cast<qint64>(std::trunc(d));
    }
    return std::nullopt;
}

// The version may be stored as a number or as text, so 2 and "2" both count as version 2. A
// missing or unreadable one becomes 0, which neither decoder accepts.
qint64 versionOf(const Json& object) {
    const auto it = object.find("v");
    if (it == object.end())
        return 0;
    if (it->is_number_integer())
        return peerJsonInt64(*it).value_or(0);
    return parseInteger(textForm(*it)).value_or(0);
}

// For optional members: absent, not a string and blank all read as none, so a returned text is
// never empty.
std::optional<QString> trimmedText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(it->get<std::string>()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Guards routingText, which reads the member without checking it. Blank text passes, so a printer
// may have an empty host.
bool isText(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string();
}

// Call this only after the member is known to be a string: at() and get() throw otherwise.
QString routingText(const Json& object, const char* key) {
    return QString::fromStdString(object.at(key).get<std::string>());
}

bool isKnownTransport(const QString& transport) {
    static const QStringList known = {"serial", "usb", "sunmi_internal", "hub", "windows", "network"};
    return known.contains(transport);
}

// One printer object, or none when it must be skipped.
std::optional<NetworkPrinterSlotV1> decodePrinter(const Json& element, bool fullSlot) {
    // These three members are required, and their texts are kept as stored, without trimming.
    if (!element.is_object() || !isText(element, "id") || !isText(element, "label") ||
        !isText(element, "host"))
        return std::nullopt;
    NetworkPrinterSlotV1 slot;
    slot.id = routingText(element, "id");
    slot.label = routingText(element, "label");
    slot.host = routingText(element, "host");
    // A numeric port is truncated and a text port must be a whole number: 9100.7 and "9100" both
    // give 9100.
    const auto port = element.find("port");
    if (port == element.end())
        return std::nullopt;
    // A port that does not parse, or lies outside what a TCP port can be, skips the printer.
    const auto portValue = port->is_number() ? numberAsInteger(*port) : parseInteger(textForm(*port));
    if (!portValue || *portValue < 0 || *portValue > kMaxRoutingPort)
        return std::nullopt;
    slot.port = *portValue;
    // Version 1 printers stop here and keep the slot's defaults, among them the transport
    // "network".
    if (!fullSlot)
        return slot;

    slot.windowsPrinterName = trimmedText(element, "windowsPrinterName");
    const auto transport = element.find("transport");
    const QString stated =
        transport != element.end() && transport->is_string() ? routingText(element, "transport") : QString();
    // A known transport is taken as stated. Otherwise the Windows printer name decides: a slot
    // with an unknown transport and a name becomes "windows", one without a name becomes
    // "network".
    if (isKnownTransport(stated))
        slot.transport = stated;
    else
        slot.transport = slot.windowsPrinterName ? QStringLiteral("windows") : QStringLiteral("network");
    slot.comPort = trimmedText(element, "comPort");
    slot.usbIdentifier = trimmedText(element, "usbIdentifier");
    // Unlike the port, a baud rate stored as text is not parsed and reads as none.
    if (const auto baud = element.find("baudRate"); baud != element.end())
        slot.baudRate = numberAsInteger(*baud);
    slot.hubRoleKey = trimmedText(element, "hubRoleKey");
    slot.fallbackPrinterId = trimmedText(element, "fallbackPrinterId");
    return slot;
}

// None means there is no printer array at all. An empty array, or one whose printers were all
// skipped, is a valid empty list. The order of the kept printers is that of the text.
std::optional<std::vector<NetworkPrinterSlotV1>> decodePrinters(const Json& object, bool fullSlot) {
    const auto printers = object.find("printers");
    if (printers == object.end() || !printers->is_array())
        return std::nullopt;
    std::vector<NetworkPrinterSlotV1> slots;
    for (const auto& element : *printers) {
        if (auto slot = decodePrinter(element, fullSlot))
            slots.push_back(std::move(*slot));
    }
    return slots;
}

// Leaves the member out for none or blank text, which trimmedText reads back as none.
void putTrimmedIfPresent(Json& object, const char* key, const std::optional<QString>& value) {
    if (!value)
        return;
    const QString trimmed = value->trimmed();
    if (!trimmed.isEmpty())
        object[key] = trimmed;
}

// Printer " bar 1 " with "__rcpt" gives "vqnet__bar_1__rcpt". A suffix passed here must also stand
// in kRoleSuffixes, or the resulting id can be neither parsed nor moved to a fallback printer.
QString targetId(const QString& printerId, QLatin1String suffix) {
    return kTargetPrefix + NetworkPrinterMaterializer::slug(printerId) + suffix;
}

} // namespace

std::optional<NetworkPrinterRoutingConfigV1> NetworkPrinterRoutingConfigV1::decode(const QString& text) {
    const auto object = parseObject(text);
    if (!object || versionOf(*object) != 1)
        return std::nullopt;
    auto printers = decodePrinters(*object, false);
    if (!printers)
        return std::nullopt;
    // Both maps must be present as objects for the text to count as version 1; their entries are
    // not carried into the config.
    for (const char* key : {"orderChannelToPrinter", "revenueGroupToChannel"}) {
        const auto it = object->find(key);
        if (it == object->end() || !it->is_object())
            return std::nullopt;
    }
    NetworkPrinterRoutingConfigV1 config;
    config.printers = std::move(*printers);
    config.receiptPrinterId = trimmedText(*object, "receiptPrinterId");
    config.reportPrinterId = trimmedText(*object, "reportPrinterId");
    return config;
}

std::optional<NetworkPrinterRoutingConfigV2> NetworkPrinterRoutingConfigV2::decode(const QString& text) {
    const auto object = parseObject(text);
    if (!object || versionOf(*object) != 2)
        return std::nullopt;
    auto printers = decodePrinters(*object, true);
    if (!printers)
        return std::nullopt;
    NetworkPrinterRoutingConfigV2 config;
    config.printers = std::move(*printers);
    config.receiptPrinterId = trimmedText(*object, "receiptPrinterId");
    config.reportPrinterId = trimmedText(*object, "reportPrinterId");
    config.orderNumberTicketPrinterId = trimmedText(*object, "orderNumberTicketPrinterId");
    const auto categories = object->find("printCategoryToPrinterIds");
    // The category map is optional here: when it is absent or no object, the config still decodes,
    // with no categories.
    if (categories != object->end() && categories->is_object()) {
        for (const auto& [categoryId, ids] : categories->items()) {
            if (!ids.is_array())
                continue;
            QStringList printerIds;
            for (const auto& id : ids) {
                if (id.is_string())
                    printerIds.push_back(QString::fromStdString(id.get<std::string>()));
            }
            // Keeps the rule that a listed category has at least one printer: {"a": ["p1", 3],
            // "b": [7]} yields just "a" with "p1". The ids are not compared with the printer list.
            if (!printerIds.isEmpty())
                config.printCategoryToPrinterIds.emplace_back(QString::fromStdString(categoryId), printerIds);
        }
    }
    return config;
}

// Category routing and the order-number ticket printer stay empty, as the version 1 struct holds
// neither.
NetworkPrinterRoutingConfigV2 NetworkPrinterRoutingConfigV2::fromV1(const NetworkPrinterRoutingConfigV1& v1) {
    NetworkPrinterRoutingConfigV2 config;
    config.printers = v1.printers;
    config.receiptPrinterId = v1.receiptPrinterId;
    config.reportPrinterId = v1.reportPrinterId;
    return config;
}

// Each decoder insists on its own version number, so at most one of them accepts a given text.
// Version 1 text is parsed twice on the way.
std::optional<NetworkPrinterRoutingConfigV2> NetworkPrinterRoutingConfigV2::decodeAny(const QString& text) {
    if (auto v2 = decode(text))
        return v2;
    if (auto v1 = NetworkPrinterRoutingConfigV1::decode(text))
        return fromV1(*v1);
    return std::nullopt;
}

std::optional<NetworkPrinterRoutingConfigV2>
NetworkPrinterRoutingConfigV2::decodeAny(const std::optional<QString>& text) {
    return text ? decodeAny(*text) : std::nullopt;
}

// Always writes version 2, so a config that was read from version 1 text is stored in the new
// format from then on.
QString NetworkPrinterRoutingConfigV2::encode() const {
    Json object = Json::object();
    object["v"] = 2;
    Json printerList = Json::array();
    for (const auto& slot : printers) {
        Json printer = Json::object();
        printer["id"] = slot.id;
        printer["label"] = slot.label;
        printer["host"] = slot.host;
        printer["port"] = slot.port;
        putTrimmedIfPresent(printer, "windowsPrinterName", slot.windowsPrinterName);
        // These two transports are not written; decodePrinter chooses between them by whether a
        // Windows printer name is present.
        if (slot.transport != QLatin1String("network") && slot.transport != QLatin1String("windows"))
            printer["transport"] = slot.transport;
        putTrimmedIfPresent(printer, "hubRoleKey", slot.hubRoleKey);
        putTrimmedIfPresent(printer, "comPort", slot.comPort);
        if (slot.baudRate)
            printer["baudRate"] = *slot.baudRate;
        putTrimmedIfPresent(printer, "usbIdentifier", slot.usbIdentifier);
        putTrimmedIfPresent(printer, "fallbackPrinterId", slot.fallbackPrinterId);
        printerList.push_back(std::move(printer));
    }
    object["printers"] = std::move(printerList);
    putTrimmedIfPresent(object, "receiptPrinterId", receiptPrinterId);
    Json categories = Json::object();
    // Empty lists are dropped, as in decoding. If a category id occurs twice, the later list
    // replaces the earlier one.
    for (const auto& [categoryId, ids] : printCategoryToPrinterIds) {
        if (ids.isEmpty())
            continue;
        Json list = Json::array();
        for (const auto& id : ids)
            list.push_back(id);
        categories[categoryId.toStdString()] = std::move(list);
    }
    object["printCategoryToPrinterIds"] = std::move(categories);
    putTrimmedIfPresent(object, "reportPrinterId", reportPrinterId);
    putTrimmedIfPresent(object, "orderNumberTicketPrinterId", orderNumberTicketPrinterId);
    return jsonText(object);
}

// Compares ids exactly, and the first match wins. The pointer leads into the printers vector, so
// it must not be used after that vector changes or the config is gone. Handle nullptr: the
// assigned printer ids are not checked against the list when decoding.
const NetworkPrinterSlotV1* NetworkPrinterRoutingConfigV2::printerById(const QString& printerId) const {
    for (const auto& slot : printers) {
        if (slot.id == printerId)
            return &slot;
    }
    return nullptr;
}

QString NetworkPrinterMaterializer::receiptTargetId(const QString& printerId) {
    return targetId(printerId, QLatin1String("__rcpt"));
}

QString NetworkPrinterMaterializer::orderTargetId(const QString& printerId) {
    return targetId(printerId, QLatin1String("__ord"));
}

QString NetworkPrinterMaterializer::orderNumberTicketTargetId(const QString& printerId) {
    return targetId(printerId, QLatin1String("__ord_num"));
}

QString NetworkPrinterMaterializer::reportPosTargetId(const QString& printerId) {
    return targetId(printerId, QLatin1String("__pos_rpt"));
}

QString NetworkPrinterMaterializer::reportXTargetId(const QString& printerId) {
    return targetId(printerId, QLatin1String("__x_rpt"));
}

QString NetworkPrinterMaterializer::reportZTargetId(const QString& printerId) {
    return targetId(printerId, QLatin1String("__z_rpt"));
}

// The result is its own slug, so a parsed slug can be used to build target ids again. The original
// id cannot be recovered from it.
QString NetworkPrinterMaterializer::slug(const QString& printerId) {
    QString slug = printerId.trimmed();
    if (slug.isEmpty())
        return QStringLiteral("x");
    // Replaces one UTF-16 unit at a time, so the length stays the same. Letters outside ASCII are
    // replaced too: "Küche" becomes "K_che".
    for (QChar& c : slug) {
        const char16_t u = c.unicode();
        const bool keep =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
        if (!keep)
            c = QLatin1Char('_');
    }
    return slug;
}

std::optional<QString>
NetworkPrinterMaterializer::parseSlotFromMaterializedTargetId(const QString& targetId) {
    if (!targetId.startsWith(kTargetPrefix))
        return std::nullopt;
    for (const auto& suffix : kRoleSuffixes) {
        // The size test keeps prefix and suffix from sharing characters: "vqnet__ord" starts with
        // the prefix and ends with "__ord", but its 10 characters are fewer than the 12 both need.
        // "vqnet__bar_1__rcpt" gives "bar_1", to be compared with slugs of printer ids, not with
        // the ids themselves.
        if (targetId.endsWith(suffix) && targetId.size() >= kTargetPrefix.size() + suffix.size())
            return targetId.mid(kTargetPrefix.size(), targetId.size() - kTargetPrefix.size() - suffix.size());
    }
    return std::nullopt;
}

std::optional<QString> NetworkPrinterMaterializer::fallbackTargetId(const QString& failedTargetId,
                                                                    const QString& fallbackPrinterId) {
    // Only the suffix of the failed id is used; its prefix and printer part are not looked at.
    // "vqnet__bar__z_rpt" with the fallback "kitchen 2" gives "vqnet__kitchen_2__z_rpt", so a Z
    // report stays a Z report on the other printer.
    for (const auto& suffix : kRoleSuffixes) {
        if (failedTargetId.endsWith(suffix))
            return targetId(fallbackPrinterId, suffix);
    }
    return std::nullopt;
}

} // namespace venquil
