#pragma once

// Operator texts for payment failure reasons, the readers of a payment attempt's external reference (a JSON
// object written by the cloud and QR providers) and the small state pieces of the payment overlay. None of
// these functions fails.

#include "app/pos_shell/pos_shell_state.h"

#include <QList>
#include <QString>

#include <optional>

namespace venquil {

// The Dutch text for a stored failure reason; none for none. A reason the table does not know is shown as
// it stands.
std::optional<QString> posTranslateFailureReason(const std::optional<QString>& reason);

// "paymentUrl" of the reference: the address of the QR payment page.
std::optional<QString> posReadQrUrlFromAttempt(const std::optional<QString>& externalReference);

// "merchantOrderId" of the reference: the provider's order reference.
std::optional<QString> posReadMspMerchantOrderId(const std::optional<QString>& externalReference);

// True when the reference carries both "eventsToken" and "eventsStreamUrl".
bool posHasMspEventsToken(const std::optional<QString>& externalReference);

// The state with the electronic payment in this phase, with this message and status line (none: empty);
// the amount and the QR address stay as they are.
PosShellState posElectronicPaymentAs(const PosShellState& state, ElectronicPaymentPhase phase,
                                     std::optional<QString> message, std::optional<QString> statusText);

// The attempts whose electronic payment is still open ("in_progress" or "requires_reconciliation"), in
// list order.
QList<PosPaymentAttemptView> posOpenElectronicAttempts(const QList<PosPaymentAttemptView>& attempts);

} // namespace venquil
