/*
 * Runs a two-step PIN choice for one caller at a time: toon() opens the model and suspends until
 * gesloten is emitted. key() edits the entry; verder() sets the first entry aside, compares the
 * repeat and starts opslaan(), which waits for the caller's callback. Closing goes through
 * sluit(), which resets the entries and emits the answer toon() waits for. The title, instruction
 * and button text follow from whether _first holds a value.
 */
#include "app/controls/login/eerste_pincode_dialog.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/login/pos_login_gate.h"

#include "services/runtime/signal_or_gone.h"

#include <QPointer>

namespace venquil {

QString eerstePincodeInstructie(int minLength, int maxLength) {
    return QStringLiteral("Hiermee open je straks het beheer op de kassa. Kies %1 tot %2 cijfers.")
        .arg(minLength)
        .arg(maxLength);
}

QString eerstePincodeNoot(const QString& displayName) {
    return QStringLiteral("Zonder pincode kan iedereen als ") + displayName +
           QStringLiteral(" inloggen. Later wijzigen kan bij Gebruikers of in de portal.");
}

EerstePincodeDialoogModel::EerstePincodeDialoogModel(QObject* parent) : QObject(parent) {}

EerstePincodeDialoogModel::~EerstePincodeDialoogModel() = default;

QCoro::Task<bool> EerstePincodeDialoogModel::toon(QString displayNameArgument, Opslaan opslaanArgument) {
    QPointer<EerstePincodeDialoogModel> self(this);
    // Must come before the new state is set: sluit() clears _opslaan and the entries, and its
    // gesloten(false) ends a toon() that is still waiting.
    sluit(false);
    ++_generation;
    _displayName = displayNameArgument;
    _opslaan = std::move(opslaanArgument);
    _minLength = kPosNewPinMinDigits;
    _maxLength = kPosNewPinMaxDigits;
    _pin.clear();
    _first.reset();
    _error.reset();
    _saving = false;
    _open = true;
    Q_EMIT openChanged();
    Q_EMIT changed();
    auto closing = signalValueOrGone(this, &EerstePincodeDialoogModel::gesloten);
    const std::optional<bool> opgeslagen = co_await closing;
    // No value, or a model destroyed meanwhile, counts as not saved.
    co_return opgeslagen.value_or(false) && self;
}

QString EerstePincodeDialoogModel::titel() const {
    if (_first)
        return QStringLiteral("Herhaal de pincode");
    return QStringLiteral("Kies een pincode voor ") + _displayName;
}

QString EerstePincodeDialoogModel::instructie() const {
    if (_first)
        return QStringLiteral("Voer dezelfde pincode nog een keer in.");
    return eerstePincodeInstructie(_minLength, _maxLength);
}

QString EerstePincodeDialoogModel::plaatshouder() const {
    return _first ? QStringLiteral("Herhaal pincode") : QStringLiteral("Nieuwe pincode");
}

QString EerstePincodeDialoogModel::stippen() const {
    return posPinStippen(_pin);
}

QString EerstePincodeDialoogModel::verderTekst() const {
    return _first ? QStringLiteral("Opslaan") : QStringLiteral("Volgende");
}

QString EerstePincodeDialoogModel::laterTekst() {
    return QStringLiteral("Later");
}

void EerstePincodeDialoogModel::key(const QString& value) {
    if (_saving || !_open)
        return;
    _error.reset();
    _pin = posPinNaToets(_pin, value, _maxLength);
    Q_EMIT changed();
}

void EerstePincodeDialoogModel::verder() {
    // The minimum holds for the repeat too, so a repeat that is still too short is not compared
    // and the first entry stays.
    if (!genoeg() || _saving || !_open)
        return;
    if (!_first) {
        _first = _pin;
        _pin.clear();
        Q_EMIT changed();
        return;
    }
    // With 1234 first and 1243 as the repeat, both entries are dropped and the dialog is back at
    // its first step.
    if (_pin != *_first) {
        _first.reset();
        _pin.clear();
        _error = QString::fromUtf8(kNietGelijk);
        Q_EMIT changed();
        return;
    }
    _saving = true;
    Q_EMIT changed();
    [[maybe_unused]] auto saving = opslaan(_pin);
}

QCoro::Task<void> EerstePincodeDialoogModel::opslaan(QString pinArgument) {
    const QString pin = pinArgument;
    QPointer<EerstePincodeDialoogModel> self(this);
    const quint64 generation = _generation;
    // Stays the answer when there is no callback; only a nullopt from the callback means saved.
    std::optional<QString> message = QStringLiteral("Opslaan mislukt.");
    // A copy: the callback and what it captured stay alive while its save runs.
    const Opslaan callback = _opslaan;
    if (callback) {
        auto saving = callback(pin);
        message = co_await guard(this, saving);
    }
    // self is tested first because members may only be read while the model exists. A different
    // generation means the dialog was reopened during the save, so this answer belongs to an
    // earlier opening.
    if (!self || !_open || generation != _generation)
        co_return;
    if (!message) {
        sluit(true);
        co_return;
    }
    _saving = false;
    _first.reset();
    _pin.clear();
    _error = message->isEmpty() ? QStringLiteral("Opslaan mislukt.") : *message;
    Q_EMIT changed();
}

void EerstePincodeDialoogModel::later() {
    if (_saving)
        return;
    sluit(false);
}

void EerstePincodeDialoogModel::sluit(bool opgeslagen) {
    if (!_open)
        return;
    // All state is reset before a signal goes out, so handlers see a closed dialog. The _open test
    // above lets gesloten go out once per opening.
    _open = false;
    _saving = false;
    _pin.clear();
    _first.reset();
    _error.reset();
    _opslaan = {};
    Q_EMIT openChanged();
    Q_EMIT changed();
    Q_EMIT gesloten(opgeslagen);
}

} // namespace venquil
