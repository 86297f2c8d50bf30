/*
 * Runs the balance check and the redemption of gift cards on one model, where a non-empty mode
 * means that the dialog is open. Each toon method resets the state through begin and suspends
 * until gesloten. Meanwhile actie and bevestig lead through controleer to zoek, which asks the
 * given lookup and stores either a card or an error text. In the redemption, actie with a found
 * card keeps that card for the waiting caller and closes. Two counters tell a current answer from
 * one that belongs to an earlier showing or lookup.
 */
#include "app/sales/dialogs/gift_cards/pos_gift_card_dialog.h"
#include "core/runtime/owner_guard.h"

#include "app/sales/checkout/pos_checkout_blocks.h"
#include "app/sales/page/pos_display_formats.h"
#include "core/use_cases/gift_cards/gift_card_service.h"
#include "services/runtime/signal_or_gone.h"
#include "services/runtime/task_outcome.h"

#include <QCoroSignal>
#include <QPointer>

namespace venquil {

namespace pos_gift_card_dialog_detail {
// The mode property hands these strings to the dialog, so they have to match what is compared
// there.
constexpr const char* kSaldoMode = "saldo";
constexpr const char* kInwisselMode = "inwisselen";
} // namespace pos_gift_card_dialog_detail

PosGiftCardDialogModel::PosGiftCardDialogModel(QObject* parent) : QObject(parent) {}

PosGiftCardDialogModel::~PosGiftCardDialogModel() = default;

QString PosGiftCardDialogModel::titel() const {
    if (_mode == QLatin1String(pos_gift_card_dialog_detail::kSaldoMode))
        return QStringLiteral("Kadobon saldo check");
    if (_mode == QLatin1String(pos_gift_card_dialog_detail::kInwisselMode))
        return QStringLiteral("Kadobon inwisselen");
    return QString();
}

void PosGiftCardDialogModel::setCode(const QString& code) {
    // An unchanged text emits nothing, which keeps a two-way binding with the code field from
    // going round.
    if (_code == code)
        return;
    _code = code;
    Q_EMIT changed();
}

QString PosGiftCardDialogModel::kaartCode() const {
    return _kaart ? _kaart->code : QString();
}

QString PosGiftCardDialogModel::saldoLabel() const {
    return _mode == QLatin1String(pos_gift_card_dialog_detail::kInwisselMode)
               ? QStringLiteral("Saldo: ")
               : QStringLiteral("Huidig saldo: ");
}

QString PosGiftCardDialogModel::saldoWaarde() const {
    return _kaart ? formatEuroNl(_kaart->remainingValueCents) : QString();
}

QString PosGiftCardDialogModel::beginwaardeWaarde() const {
    return _kaart ? formatEuroNl(_kaart->initialValueCents) : QString();
}

QString PosGiftCardDialogModel::geldigTotWaarde() const {
    // Empty both without a card and for a card without an expiry.
    return _kaart && _kaart->expiresAt ? kadobonGeldigTot(*_kaart->expiresAt) : QString();
}

QString PosGiftCardDialogModel::sluitTekst() const {
    return _mode == QLatin1String(pos_gift_card_dialog_detail::kInwisselMode) ? QStringLiteral("Annuleren")
                                                                              : QStringLiteral("Sluiten");
}

QString PosGiftCardDialogModel::actieTekst() const {
    if (_mode != QLatin1String(pos_gift_card_dialog_detail::kInwisselMode))
        return QStringLiteral("Controleer");
    return _kaart ? QStringLiteral("Inwisselen") : QStringLiteral("Controleren");
}

// Decides what the second button does as well as how it is shown: actie asks the same question.
bool PosGiftCardDialogModel::actieIsInwisselen() const {
    return _mode == QLatin1String(pos_gift_card_dialog_detail::kInwisselMode) && _kaart.has_value();
}

bool PosGiftCardDialogModel::actieEnabled() const {
    return isOpen() && !_bezig;
}

void PosGiftCardDialogModel::begin(QString mode, Lookup lookup) {
    // Counted up so that a lookup still running for an earlier showing no longer matches when its
    // answer arrives.
    ++_showing;
    _mode = std::move(mode);
    _code.clear();
    _foutmelding.clear();
    _bezig = false;
    _kaart.reset();
    _ingewisseld.reset();
    _lookup = std::move(lookup);
    Q_EMIT changed();
}

QCoro::Task<void> PosGiftCardDialogModel::toonSaldo(Lookup lookupArgument) {
    Lookup lookup = std::move(lookupArgument);
    // Closing the current showing emits gesloten, which ends the wait of whoever opened it before
    // the state is reused.
    if (isOpen())
        sluit();
    begin(QString::fromLatin1(pos_gift_card_dialog_detail::kSaldoMode), std::move(lookup));
    auto closing = signalOrGone(this, &PosGiftCardDialogModel::gesloten);
    co_await closing;
}

QCoro::Task<std::optional<GiftCardEntry>> PosGiftCardDialogModel::toonInwisselen(Lookup lookupArgument) {
    Lookup lookup = std::move(lookupArgument);
    if (isOpen())
        sluit();
    QPointer<PosGiftCardDialogModel> self(this);
    begin(QString::fromLatin1(pos_gift_card_dialog_detail::kInwisselMode), std::move(lookup));
    auto closing = signalOrGone(this, &PosGiftCardDialogModel::gesloten);
    co_await closing;
    if (!self)
        co_return std::nullopt;
    // Set by actie just before it closed the dialog; after any other way of closing it is empty.
    // It is cleared so that the card is handed out once.
    std::optional<GiftCardEntry> chosen = _ingewisseld;
    _ingewisseld.reset();
    co_return chosen;
}

void PosGiftCardDialogModel::actie() {
    if (!isOpen() || _bezig)
        return;
    if (actieIsInwisselen()) {
        // Kept before closing, because sluit drops _kaart.
        _ingewisseld = _kaart;
        sluit();
        return;
    }
    controleer();
}

void PosGiftCardDialogModel::bevestig() {
    if (!isOpen() || _bezig)
        return;
    // Enter does not redeem: with a card already found it looks the code up again, where actie
    // would take the card.
    controleer();
}

void PosGiftCardDialogModel::sluit() {
    if (!isOpen())
        return;
    // Makes the answer of a lookup that is still running stale, so it cannot fill a closed dialog.
    ++_showing;
    _mode.clear();
    _code.clear();
    _foutmelding.clear();
    _bezig = false;
    _kaart.reset();
    _lookup = nullptr;
    Q_EMIT changed();
    // Emitted last, when the state is already cleared, so a listener can open the next showing
    // straight away.
    Q_EMIT gesloten();
}

void PosGiftCardDialogModel::controleer() {
    const QString code = kadobonZoekCode(_code);
    // Nothing is left to look up, so the operator is told here and the lookup is not called.
    if (code.isEmpty()) {
        _foutmelding = QStringLiteral("Voer een kadoboncode in.");
        Q_EMIT changed();
        return;
    }
    [[maybe_unused]] auto running = zoek(code);
}

QCoro::Task<void> PosGiftCardDialogModel::zoek(QString codeArgument) {
    const QString code = codeArgument;
    QPointer<PosGiftCardDialogModel> self(this);
    const quint64 showing = _showing;
    // The redemption can have two lookups under way. If they are numbers 1 and 2 and the answer to
    // 1 comes in last, _lookupNumber is 2 and that answer is dropped.
    const quint64 number = ++_lookupNumber;
    const bool saldo = _mode == QLatin1String(pos_gift_card_dialog_detail::kSaldoMode);
    if (saldo) {
        // The balance check shows that it runs and starts from a clean panel.
        _bezig = true;
        _foutmelding.clear();
        _kaart.reset();
        Q_EMIT changed();
    }
    // A copy, since sluit empties the member while the call may still be running.
    Lookup lookup = _lookup;
    auto looking = asOutcome([&lookup, &code] { return lookup(code); });
    const TaskOutcome<GiftCardValidationResult> answer = co_await guard(this, looking);
    if (!self || showing != _showing || number != _lookupNumber)
        co_return;
    _bezig = false;
    // A card is shown only when the lookup succeeded, called it valid and also delivered it.
    if (answer && answer.value().valid && answer.value().card) {
        _kaart = answer.value().card;
        _foutmelding.clear();
    } else {
        _kaart.reset();
        // A lookup that failed has no error code, so it gets the text for an absent code.
        _foutmelding = kadobonFoutmelding(answer ? answer.value().errorCode : std::nullopt);
    }
    Q_EMIT changed();
}

} // namespace venquil
