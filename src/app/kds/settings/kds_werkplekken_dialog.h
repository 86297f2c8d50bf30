#pragma once

// The stations and routing rules dialog: the kitchen's stations with their colours, and the rules that send
// a product, category or course to a station or give it a colour; every change is written at once.

#include "app/kds/kds_strings.h"
#include "app/kds/settings/kds_werkplekken_model.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickItem>

#include <optional>

namespace venquil {

class KdsService;

// Shows the dialog over the window of `context` and completes when it is closed.
QCoro::Task<void> showKdsWerkplekkenDialog(QPointer<QQuickItem> context, KdsService& service,
                                           KdsStrings strings);

// Shows a choice dialog over the window of `context` and answers the index of the chosen option; nothing
// when it was dismissed or could not be shown.
QCoro::Task<std::optional<int>> kdsKiesOptie(QPointer<QQuickItem> context, KdsKeuzeVraag vraag);

// The shared text input with this hint: the trimmed text, nothing when cancelled or left blank.
QCoro::Task<std::optional<QString>> kdsVraagTekst(QPointer<QQuickItem> context, QString hint);

} // namespace venquil
