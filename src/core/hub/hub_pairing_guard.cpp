/*
 * Words the refusals of a pairing attempt, counts wrong codes and makes, hashes and compares
 * device secrets. Two separate counters slow down guessing, one per address and one for the whole
 * location. Asking either for the remaining wait changes nothing; a count moves when the caller
 * records a code, so a limit needs both calls. The caller passes the time in as `now`.
 */
#include "core/hub/hub_pairing_guard.h"

#include "core/settings/pin_hash.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <array>

namespace venquil {

// `granted` keeps its default of false and the endpoint, slot and secret stay unset.
HubPairingValidationResult HubPairingValidationResult::refused(const QString& code, const QString& message) {
    HubPairingValidationResult result;
    result.failureCode = code;
    result.failureMessage = message;
    return result;
}

namespace hub_pairing_refusals {

HubPairingValidationResult notActive() {
    return HubPairingValidationResult::refused(QLatin1String(kNotActive),
                                               QStringLiteral("Geen actieve koppelcode op de hoofdkassa."));
}

HubPairingValidationResult expired() {
    return HubPairingValidationResult::refused(
        QLatin1String(kExpired), QStringLiteral("Koppelcode is verlopen. Vraag een nieuwe code aan."));
}

HubPairingValidationResult invalid() {
    return HubPairingValidationResult::refused(QLatin1String(kInvalid),
                                               QStringLiteral("Onjuiste koppelcode."));
}

HubPairingValidationResult throttled(std::chrono::seconds wait) {
    // A wait of zero or less is told as 1 second.
    const qint64 seconds = std::max<qint64>(1, wait.count());
    QString span;
    if (seconds <= 60) {
        span = seconds == 1 ? QStringLiteral("1 seconde") : QStringLiteral("%1 seconden").arg(seconds);
    } else {
        // Rounds up so that nobody is told to return too early: 61 s gives (61 + 59) / 60 = 2
        // minutes, so the plural fits from the start of this branch.
        const qint64 minutes = (seconds + 59) / 60;
        span = QStringLiteral("%1 minuten").arg(minutes);
    }
    return HubPairingValidationResult::refused(
        QLatin1String(kThrottled),
        QStringLiteral("Te veel onjuiste koppelcodes. Probeer het over %1 opnieuw.").arg(span));
}

HubPairingValidationResult awaitingApproval() {
    return HubPairingValidationResult::refused(
        QLatin1String(kAwaitingApproval),
        QStringLiteral("De hoofdkassa vraagt eerst toestemming. Laat de manager op de hoofdkassa "
                       "\"Toestaan\" kiezen en koppel daarna opnieuw met dezelfde code."));
}

// Has the same failure code as awaitingApproval(); a client can tell the two apart by the text
// alone.
HubPairingValidationResult awaitingWindowApproval() {
    return HubPairingValidationResult::refused(
        QLatin1String(kAwaitingApproval),
        QStringLiteral(
            "Wacht op toestemming: laat de manager op de hoofdkassa \"Toestaan\" kiezen. Deze kassa "
            "koppelt daarna vanzelf."));
}

HubPairingValidationResult refusedByManager() {
    return HubPairingValidationResult::refused(
        QLatin1String(kRefusedByManager),
        QStringLiteral("De hoofdkassa heeft het koppelen van deze kassa geweigerd."));
}

HubPairingValidationResult windowClosed() {
    return HubPairingValidationResult::refused(
        QLatin1String(kWindowClosed),
        QStringLiteral("Koppelen zonder code is nu niet toegestaan. Open het koppelvenster op de hoofdkassa "
                       "of gebruik de koppelcode."));
}

HubPairingValidationResult hubDevice() {
    return HubPairingValidationResult::refused(
        QLatin1String(kHubDevice),
        QStringLiteral("Dit apparaat-id is van de hoofdkassa zelf en kan niet gekoppeld worden."));
}

HubPairingValidationResult alreadyPaired() {
    return HubPairingValidationResult::refused(
        QLatin1String(kAlreadyPaired),
        QStringLiteral("Dit apparaat is al gekoppeld. Ontkoppel het eerst op de hoofdkassa."));
}

} // namespace hub_pairing_refusals

std::chrono::seconds HubPairingThrottle::waitAfter(int wrongInARow) {
    if (wrongInARow < kFreeAttempts)
        return std::chrono::seconds(0);
    // 30 s after the fifth wrong code, doubling; the shift stays small long before the cap is reached.
    const int doublings = std::min(wrongInARow - kFreeAttempts, 10);
    // The fifth wrong code gives 30 s, the sixth 60 s, the ninth 480 s; the tenth would give 960 s
    // and is cut to 900 s.
    return std::min(kMaxWait, kFirstWait * (1 << doublings));
}

std::optional<std::chrono::seconds> HubPairingThrottle::waitRemaining(const QString& address,
                                                                      const QDateTime& now) const {
    auto it = _entries.find(address);
    if (it == _entries.end())
        return std::nullopt;
    const std::chrono::seconds wait = waitAfter(it->second.wrongInARow);
    // Returns before the time arithmetic, so a clock set back cannot turn a free attempt into a
    // wait.
    if (wait.count() == 0)
        return std::nullopt;
    const qint64 remainingMs = now.msecsTo(it->second.lastWrongAt.addSecs(wait.count()));
    if (remainingMs <= 0)
        return std::nullopt;
    // Rounds up, so 1 ms left is answered as 1 s and not as 0 s.
    return std::chrono::seconds((remainingMs + 999) / 1000);
}

void HubPairingThrottle::recordWrongCode(const QString& address, const QDateTime& now) {
    // Drops other addresses that fell silent, so the map does not keep them forever. The caller's
    // own entry is handled below.
    std::erase_if(_entries, [&](const auto& entry) {
        return entry.first != address && entry.second.lastWrongAt.secsTo(now) > kForgetAfter.count();
    });
    Entry& entry = _entries[address];
    // After the silence this wrong code counts as the first again. Until then entry() and
    // wrongCodesInARow() still give the old count, as they do not look at its age.
    if (entry.wrongInARow > 0 && entry.lastWrongAt.secsTo(now) > kForgetAfter.count())
        entry.wrongInARow = 0;
    ++entry.wrongInARow;
    entry.lastWrongAt = now;
}

void HubPairingThrottle::recordRightCode(const QString& address) {
    _entries.erase(address);
}

std::optional<HubPairingThrottle::Entry> HubPairingThrottle::entry(const QString& address) const {
    auto it = _entries.find(address);
    return it == _entries.end() ? std::nullopt : std::optional<Entry>(it->second);
}

int HubPairingThrottle::wrongCodesInARow(const QString& address) const {
    auto it = _entries.find(address);
    return it == _entries.end() ? 0 : it->second.wrongInARow;
}

// Also true before the first wrong code and when the clock was set back to before the start;
// otherwise such a window would last longer than its hour.
bool HubPairingLocationBudget::windowOver(const QDateTime& now) const {
    return !_state.windowStart.isValid() || _state.windowStart.secsTo(now) >= kWindow.count() ||
           now < _state.windowStart;
}

std::optional<std::chrono::seconds> HubPairingLocationBudget::waitRemaining(const QDateTime& now) const {
    if (windowOver(now) || _state.wrongCodes < kBudgetPerHour)
        return std::nullopt;
    // The twentieth wrong code gives 30 s, the twenty-first 60 s. The limit of 10 keeps the shift
    // within an int.
    const int doublings = std::min(_state.wrongCodes - kBudgetPerHour, 10);
    const std::chrono::seconds wait =
        std::min(HubPairingThrottle::kMaxWait, HubPairingThrottle::kFirstWait * (1 << doublings));
    // The wait ends with the window at the latest: a 15 minute wait that starts 50 minutes into
    // the hour lasts 10 minutes.
    const QDateTime until =
        std::min(_state.lastWrongAt.addSecs(wait.count()), _state.windowStart.addSecs(kWindow.count()));
    const qint64 remainingMs = now.msecsTo(until);
    if (remainingMs <= 0)
        return std::nullopt;
    return std::chrono::seconds((remainingMs + 999) / 1000);
}

void HubPairingLocationBudget::recordWrongCode(const QDateTime& now) {
    // The window starts at this wrong code. Later ones move `lastWrongAt` but not `windowStart`,
    // so the hour does not slide along.
    if (windowOver(now))
        _state = State{0, now, now};
    ++_state.wrongCodes;
    _state.lastWrongAt = now;
}

QString generateHubDeviceSecret() {
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()),
                           static_cast<qsizetype>(words.size() * sizeof(quint32)));
    return QString::fromLatin1(bytes.toHex());
}

// Hashes the hex characters as text, not the bytes they stand for; changing that would break the
// match with hashes already stored.
QString hashHubDeviceSecret(const QString& secret) {
    return QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool hubSecretHashesEqual(const QString& left, const QString& right) {
    const QByteArray a = left.toLatin1();
    const QByteArray b = right.toLatin1();
    return equalBytesConstantTime(a, b);
}

} // namespace venquil
