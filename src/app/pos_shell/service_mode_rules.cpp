#include "app/pos_shell/service_mode_rules.h"

#include <algorithm>

namespace venquil {

QStringList allServiceModes() {
    return {QString::fromLatin1(kServiceModeEatIn), QString::fromLatin1(kServiceModeTakeAway),
            QString::fromLatin1(kServiceModeDelivery)};
}

bool isServiceMode(const QString& text) {
    return allServiceModes().contains(text);
}

std::optional<QString> PosServiceModeStore::modeFor(const std::optional<QString>& orderId) const {
    if (!orderId)
        return std::nullopt;
    for (const auto& [id, mode] : _byOrderId) {
        if (id == *orderId)
            return mode;
    }
    return std::nullopt;
}

void PosServiceModeStore::setMode(const QString& orderId, const std::optional<QString>& mode) {
    const auto entry = std::find_if(_byOrderId.begin(), _byOrderId.end(),
                                    [&](const auto& pair) { return pair.first == orderId; });
    if (!mode || !isServiceMode(*mode)) {
        if (entry != _byOrderId.end())
            _byOrderId.erase(entry);
        _insertionOrder.removeAll(orderId);
        return;
    }
    if (entry != _byOrderId.end()) {
        entry->second = *mode;
        return;
    }
    _insertionOrder.append(orderId);
    _byOrderId.append({orderId, *mode});
    while (_insertionOrder.size() > kCapacity) {
        const QString oldest = _insertionOrder.takeFirst();
        _byOrderId.removeIf([&](const auto& pair) { return pair.first == oldest; });
    }
}

void PosServiceModeStore::promotePending(const QString& orderId) {
    if (!pending)
        return;
    const QString mode = *pending;
    pending.reset();
    if (!modeFor(orderId))
        setMode(orderId, mode);
}

QStringList BestelwijzeInstelling::leesWijzen(const QString& text) {
    if (text.isEmpty())
        return {};
    QStringList pieces;
    for (const QString& piece : text.split(QLatin1Char(',')))
        pieces.append(piece.trimmed());
    QStringList modes;
    for (const QString& mode : allServiceModes()) {
        if (pieces.contains(mode))
            modes.append(mode);
    }
    return modes;
}

BestelwijzeInstellingWaarde BestelwijzeInstelling::laad(const BestelwijzeInstellingWaarde& current,
                                                        const std::optional<QString>& storedEnabled,
                                                        const std::optional<QString>& storedWijzen) {
    if (current.aan)
        return current;
    BestelwijzeInstellingWaarde next = current;
    next.bekend = storedEnabled.has_value();
    const QStringList modes = leesWijzen(storedWijzen.value_or(QString()));
    if (!modes.isEmpty())
        next.wijzen = modes;
    next.aan = storedEnabled == QStringLiteral("1") || storedEnabled == QStringLiteral("true");
    return next;
}

std::optional<QString> BestelwijzeInstelling::alsLijst(const BestelwijzeInstellingWaarde& waarde) {
    if (!waarde.bekend || !waarde.aan)
        return std::nullopt;
    return *waarde.aan ? waarde.wijzen.join(QLatin1Char(',')) : QString();
}

std::optional<bool> BestelwijzeInstelling::voorExtraKassas(const BestelwijzeInstellingWaarde& waarde) {
    return waarde.bekend ? waarde.aan : std::nullopt;
}

BestelwijzeWijziging BestelwijzeInstelling::zet(const BestelwijzeInstellingWaarde& waarde, bool on) {
    BestelwijzeWijziging change{waarde, {}};
    change.waarde.aan = on;
    change.waarde.bekend = true;
    change.opslag.append(
        {QString::fromLatin1(kServiceModeEnabledKey), on ? QStringLiteral("1") : QStringLiteral("0")});
    return change;
}

BestelwijzeWijziging BestelwijzeInstelling::zetWijzen(const BestelwijzeInstellingWaarde& waarde,
                                                      const QStringList& modes) {
    const QStringList normalised = leesWijzen(modes.join(QLatin1Char(',')));
    if (normalised.isEmpty())
        return {waarde, {}};
    BestelwijzeWijziging change{waarde, {}};
    change.waarde.wijzen = normalised;
    change.waarde.bekend = true;
    change.opslag.append({QString::fromLatin1(kServiceModeWijzenKey), normalised.join(QLatin1Char(','))});
    return change;
}

BestelwijzeWijziging BestelwijzeInstelling::zetVanLijst(const BestelwijzeInstellingWaarde& waarde,
                                                        const QString& text) {
    const QStringList modes = leesWijzen(text);
    BestelwijzeWijziging change{waarde, {}};
    const auto apply = [&change](const BestelwijzeWijziging& step) {
        change.waarde = step.waarde;
        change.opslag.append(step.opslag);
    };
    if (!modes.isEmpty()) {
        if (modes != change.waarde.wijzen)
            apply(zetWijzen(change.waarde, modes));
        if (change.waarde.aan != true)
            apply(zet(change.waarde, true));
    } else if (change.waarde.aan != false) {
        apply(zet(change.waarde, false));
    }
    return change;
}

} // namespace venquil
