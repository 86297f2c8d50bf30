/*
 * Opens the stations and rules dialog and its two small pickers, and wires them to the model that
 * runs the changes. The model gets its pickers first, then the screen is opened on it, then the
 * settings load starts. From there the screen drives the model, which calls back into the pickers
 * here, until the dialog closes and the model is released.
 */
#include "app/kds/settings/kds_werkplekken_dialog.h"

#include "app/controls/input/pos_ask_input_dialog.h"
#include "app/controls/venquil_dialog_host.h"
#include "app/kds/kds_colour_picker.h"
#include "services/kds/kds_service.h"

namespace venquil {

// The answer is a position in vraag.options, so a caller must read it against the same list it
// asked with.
QCoro::Task<std::optional<int>> kdsKiesOptie(QPointer<QQuickItem> context, KdsKeuzeVraag vraagArgument) {
    const KdsKeuzeVraag vraag = vraagArgument;
    const QVariantMap shown = kdsKeuzeVraagMap(vraag);
    QPointer<QObject> dialog = venquilOpenDialog(
        context.data(), QString::fromLatin1(kKdsDialogModule), QStringLiteral("KdsChoiceDialog.qml"),
        {{QStringLiteral("title"), shown.value(QStringLiteral("title"))},
         {QStringLiteral("options"), shown.value(QStringLiteral("options"))}});
    if (!dialog)
        co_return std::nullopt;
    auto closing = venquilDialogClosed(dialog);
    const QVariant answered = co_await closing;
    // Gone with its window, it answers nothing.
    const int answer = answered.isValid() ? answered.toInt() : -1;
    // With three options 0, 1 and 2 are accepted; -1 stands for a dismissed dialog and ends here
    // as no choice.
    if (answer < 0 || answer >= static_cast<int>(vraag.options.size()))
        co_return std::nullopt;
    co_return answer;
}

QCoro::Task<std::optional<QString>> kdsVraagTekst(QPointer<QQuickItem> context, QString hintArgument) {
    const QString hint = hintArgument;
    auto asking = askPosInputDialog(PosInputDialogs::Kind::text, {{QStringLiteral("hint"), hint}}, context);
    const QVariant answer = co_await asking;
    const QString text = answer.isValid() ? answer.toString().trimmed() : QString();
    if (text.isEmpty())
        co_return std::nullopt;
    co_return text;
}

QCoro::Task<void> showKdsWerkplekkenDialog(QPointer<QQuickItem> context, KdsService& service,
                                           KdsStrings strings) {
    const QPointer<QQuickItem> host = context;
    const KdsStrings texts = strings;
    // Created without a parent, so this function must delete it on both ways out. The guard
    // notices when it is gone earlier.
    auto* model = new KdsWerkplekkenDialogModel(service, service.database(), texts);
    QPointer<KdsWerkplekkenDialogModel> guard(model);
    // Plain lambdas that hand back the free coroutines' tasks: nothing of the lambda is needed once a
    // picker is waiting, so the model may go while one is open.
    model->kiesOptie = [host](KdsKeuzeVraag vraag) { return kdsKiesOptie(host, std::move(vraag)); };
    model->kiesKleur = [host, texts](KdsKleur current) { return kiesKdsKleur(host, texts, current); };
    model->vraagTekst = [host](QString hint) { return kdsVraagTekst(host, std::move(hint)); };
    QPointer<QObject> dialog = venquilOpenDialog(
        host.data(), QString::fromLatin1(kKdsDialogModule), QStringLiteral("KdsWerkplekkenDialog.qml"),
        {{QStringLiteral("dialogModel"), QVariant::fromValue<QObject*>(model)}});
    // No screen took the model, so no close will follow to release it.
    if (!dialog) {
        delete model;
        co_return;
    }
    // Not awaited: the dialog already shows the rows the constructor built, and the labels are
    // redrawn when the settings arrive.
    [[maybe_unused]] auto loading = model->laadInstellingen();
    auto closing = venquilDialogClosed(dialog);
    co_await closing;
    // The dialog is released first (deleteLater), then the model it draws from.
    if (guard) {
        // close() comes first, so a flow still waiting for a picker stops instead of writing.
        guard->close();
        guard->deleteLater();
    }
}

} // namespace venquil
