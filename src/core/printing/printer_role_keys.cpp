/*
 * Converts role key lists between stored JSON text and string lists, and role keys to and from
 * slot positions. Reading is lenient: a list found by either coercePrinterRoleKeys overload goes
 * through textElements, which drops elements that are blank or no text instead of failing. Whether
 * a key names an existing role is not checked there, so a caller that needs valid roles has to
 * apply indexFor itself.
 */
#include "core/printing/printer_role_keys.h"

#include "core/json/peer_json.h"
#include "core/printing/network_printer_routing.h"

namespace venquil {

namespace {

QStringList textElements(const Json& array) {
    QStringList keys;
    for (const auto& element : array) {
        if (!element.is_string())
            continue;
        const QString key = QString::fromStdString(element.get<std::string>()).trimmed();
        if (!key.isEmpty())
            keys.append(key);
    }
    return keys;
}

QStringList keysOfText(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const Json decoded = parsePeerJson(trimmed);
    if (!decoded.is_array())
        return {}; // also a text that is not JSON: parse gives a discarded value
    return textElements(decoded);
}

} // namespace

QString PrinterRoleKeys::forIndex(int index) {
    return QStringLiteral("p") + QString::number(index + 1);
}

std::optional<int> PrinterRoleKeys::indexFor(const QString& key) {
    if (key.size() < 2 || key.front() != QLatin1Char('p'))
        return std::nullopt;
    bool ok = false;
    // For "p3" the part after the p gives 3, so the position is 2. "p0" and "p9" parse but fall
    // outside 1 to 8, and "px" does not parse; all three give none.
    const int number = key.mid(1).toInt(&ok);
    if (!ok || number < 1 || number > kMaxRoles)
        return std::nullopt;
    return number - 1;
}

QMap<QString, QString> PrinterRoleKeys::slotIdByRole(const QStringList& slotIds) {
    QMap<QString, QString> roles;
    // Position alone decides the role, so reordering the slot ids moves the roles with them. With
    // nine ids the last gets no role.
    for (int i = 0; i < slotIds.size() && i < kMaxRoles; ++i)
        roles.insert(forIndex(i), slotIds.at(i));
    return roles;
}

QMap<QString, QString> PrinterRoleKeys::orderTargetIdByRole(const QStringList& slotIds) {
    QMap<QString, QString> roles;
    for (int i = 0; i < slotIds.size() && i < kMaxRoles; ++i)
        roles.insert(forIndex(i), NetworkPrinterMaterializer::orderTargetId(slotIds.at(i)));
    return roles;
}

std::optional<QString> encodePrinterRoleKeys(const QStringList& keys) {
    Json array = Json::array();
    for (const QString& key : keys) {
        const QString trimmed = key.trimmed();
        if (!trimmed.isEmpty())
            array.push_back(trimmed.toStdString());
    }
    if (array.empty())
        return std::nullopt;
    return QString::fromStdString(array.dump());
}

QStringList coercePrinterRoleKeys(const Json& value) {
    if (value.is_array())
        return textElements(value);
    // Text is decoded one level deep: a string holding ["p1"] gives p1, but a list element that
    // itself holds array text stays a single key.
    if (value.is_string())
        return keysOfText(QString::fromStdString(value.get<std::string>()));
    return {};
}

QStringList coercePrinterRoleKeys(const std::optional<QString>& stored) {
    return stored ? keysOfText(*stored) : QStringList{};
}

} // namespace venquil
