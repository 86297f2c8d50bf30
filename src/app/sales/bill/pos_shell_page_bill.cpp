/*
 * Runs the actions offered on a single receipt line and opens and closes the full receipt sheet. A
 * toggle first shows the action row of a product line; the chosen action then asks for a text,
 * price or percentage where it needs one, hands the answer to the shell controller and closes the
 * row. The questions share one helper, which uses an installed asker or else the standard input
 * dialog. Each question suspends a coroutine, so the page may be gone when it resumes; the code
 * therefore tests a QPointer to the page before using it again.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_ask_input_dialog.h"
#include "app/controls/input/pos_input_dialogs.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/sales/bill/pos_bill_views.h"

#include <QQuickItem>

#include <memory>

// The page operations behind the bill's line actions and the full receipt sheet.

namespace venquil {

namespace pos_shell_page_bill_detail {

void showBillRefusal(PosShellPageState& page, const QString& text) {
    page._toonMelding(PosPageNotice{text, 4000, QStringLiteral("default"), 112, QString(), false});
}

const QString& productLinesOnly() {
    static const QString text = QStringLiteral("Alleen op productregels mogelijk.");
    return text;
}

// The percentage of the percent discount: a decimal number above 0 and at most 100 (comma or point).
std::optional<double> billDiscountPercent(const QString& text) {
    bool ok = false;
    const double value = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok || !(value > 0.0) || value > 100.0)
        return std::nullopt;
    return value;
}

} // namespace pos_shell_page_bill_detail

// Returns a copy of the line, so the result stays usable when the bill's lines change afterwards.
// Without a session the state is not read at all.
std::optional<PosOrderLineView> PosShellPageState::_lineById(const QString& lineId) const {
    if (!_session)
        return std::nullopt;
    for (const PosOrderLineView& line : shellState().lines()) {
        if (line.id == lineId)
            return line;
    }
    return std::nullopt;
}

void PosShellPageState::_toggleReceiptLineActionsRow(const QString& receiptLineKey) {
    if (!isAlive())
        return;
    // Two lookups: the key finds the displayed receipt line, and its mutationLineId() finds the
    // order line that holds the type. If either is missing, the refusal is the same as for a line
    // that is not a product.
    const std::optional<PosReceiptLineView> view = _receiptLineByKey(receiptLineKey);
    const std::optional<PosOrderLineView> line = view ? _lineById(view->mutationLineId()) : std::nullopt;
    if (!line || line->lineType != QLatin1String("product")) {
        pos_shell_page_bill_detail::showBillRefusal(*this, pos_shell_page_bill_detail::productLinesOnly());
        return;
    }
    // The open row is remembered by the receipt line's own id, not by the mutation line id used
    // above. Toggling the same line again closes the row; toggling another line moves it there.
    if (_lineActionsLineId == view->id)
        setLineActionsLineId(std::nullopt);
    else
        setLineActionsLineId(view->id);
}

void PosShellPageState::_handleReceiptQuickAction(const QString& action, const QString& receiptLineKey,
                                                  QObject* context) {
    if (!isAlive())
        return;
    const std::optional<PosReceiptLineView> view = _receiptLineByKey(receiptLineKey);
    if (!view) {
        // The line went in the meantime: the controller's own refusal.
        pos_shell_page_bill_detail::showBillRefusal(*this, pos_shell_page_bill_detail::productLinesOnly());
        return;
    }
    // The task is not awaited. A QCoro task starts at once, so the action runs here up to its
    // first suspension and finishes later by itself; its result is dropped.
    _runReceiptQuickAction(action, *view, QPointer<QObject>(context));
}

QCoro::Task<bool> PosShellPageState::_runReceiptQuickAction(QString action, PosReceiptLineView view,
                                                            QPointer<QObject> context) {
    const QString chosen = action;
    const PosReceiptLineView line = view;
    const QPointer<QObject> where = context;
    QPointer<PosShellPageState> self(this);
    // An action name the enum does not know ends here, before any dialog opens.
    const std::optional<PosReceiptLineQuickAction> quickAction = parseEnum<PosReceiptLineQuickAction>(chosen);
    if (!quickAction || !isAlive())
        co_return false;
    PosShellController& shell = controller();
    bool ran = true;
    switch (*quickAction) {
    case PosReceiptLineQuickAction::note: {
        auto asking = _askBillInput(QStringLiteral("text"),
                                    {{QStringLiteral("hint"), QStringLiteral("Bijv. “zonder ui”")},
                                     {QStringLiteral("confirmLabel"), QStringLiteral("Toevoegen")}},
                                    where);
        const QVariant answer = co_await guard(this, asking);
        // The page is tested before its members are touched, as it may have been destroyed while
        // the dialog was open. An invalid variant means there is no answer: nothing is added, and
        // returning here leaves the action row open.
        if (!self || !self->isAlive() || !answer.isValid())
            co_return false;
        const QString text = answer.toString().trimmed();
        if (text.isEmpty())
            co_return false;
        auto adding = shell.addReceiptLineNote(text, line);
        co_await guard(this, adding);
        break;
    }
    case PosReceiptLineQuickAction::discountEuro: {
        auto asking = _askBillInput(QStringLiteral("price"),
                                    {{QStringLiteral("confirmLabel"), QStringLiteral("Toepassen")}}, where);
        const QVariant answer = co_await guard(this, asking);
        if (!self || !self->isAlive() || !answer.isValid())
            co_return false;
        // The answer is read as whole cents, so 250 stands for € 2,50.
        auto adding = shell.addReceiptLineDiscountGrossCents(answer.toLongLong(), line);
        co_await guard(this, adding);
        break;
    }
    case PosReceiptLineQuickAction::discountPercent: {
        auto asking = _askBillInput(QStringLiteral("numeric"),
                                    {{QStringLiteral("suffix"), QStringLiteral("%")},
                                     {QStringLiteral("confirmLabel"), QStringLiteral("Toepassen")}},
                                    where);
        const QVariant answer = co_await guard(this, asking);
        if (!self || !self->isAlive() || !answer.isValid())
            co_return false;
        const std::optional<double> percent =
            pos_shell_page_bill_detail::billDiscountPercent(answer.toString());
        // A refused percentage, for example "0" or "101", shows the message and returns before the
        // row is closed, so the user can choose the action again.
        if (!percent) {
            pos_shell_page_bill_detail::showBillRefusal(*self,
                                                        QStringLiteral("Ongeldig percentage (1–100)."));
            co_return false;
        }
        auto adding = shell.addReceiptLineDiscountPercent(line, *percent);
        co_await guard(this, adding);
        break;
    }
    // This action and the next two need no input and go straight to the controller.
    case PosReceiptLineQuickAction::representation: {
        auto adding = shell.addReceiptLineRepresentation(line);
        co_await guard(this, adding);
        break;
    }
    case PosReceiptLineQuickAction::ownUse: {
        auto adding = shell.addReceiptLineOwnUse(line);
        co_await guard(this, adding);
        break;
    }
    case PosReceiptLineQuickAction::waste: {
        auto adding = shell.addReceiptLineWaste(line);
        co_await guard(this, adding);
        break;
    }
    case PosReceiptLineQuickAction::adjust:
        // The options change of an existing line says itself whether it could run; until it reports that,
        // the row stays open.
        _aanpassenMetOpties(line.id);
        ran = false;
        break;
    }
    // The controller call was a suspension too, so the page is tested once more before the row is
    // closed.
    if (ran && self && self->isAlive())
        self->setLineActionsLineId(std::nullopt);
    co_return ran;
}

QCoro::Task<QVariant> PosShellPageState::_askBillInput(QString kind, QVariantMap options,
                                                       QPointer<QObject> context) {
    const QString dialogKind = kind;
    const QVariantMap dialogOptions = options;
    // The caller's context goes before the host set through _setBillDialogHost. The QPointer turns
    // null if that object is destroyed in the meantime.
    QPointer<QObject> where = context ? context : _billDialogHost;
    // An installed asker answers in place of the dialog, and this path does not push a modal.
    if (_billInputAsker) {
        auto answering = _billInputAsker(dialogKind, dialogOptions, where);
        const QVariant answer = co_await answering;
        co_return answer;
    }
    QPointer<PosShellPageState> self(this);
    // Pushed before the dialog opens and popped once the wait ends, whatever the answer is. If the
    // page has gone by then, there is nothing left to pop.
    pushModal();
    // Any kind other than "text" and "price" becomes numeric.
    const PosInputDialogs::Kind inputKind = dialogKind == QLatin1String("text") ? PosInputDialogs::Kind::text
                                            : dialogKind == QLatin1String("price")
                                                ? PosInputDialogs::Kind::price
                                                : PosInputDialogs::Kind::numeric;
    auto asking =
        askPosInputDialog(inputKind, dialogOptions, QPointer<QQuickItem>(qobject_cast<QQuickItem*>(where)));
    const QVariant answer = co_await guard(this, asking);
    if (self)
        self->popModal();
    co_return answer;
}

void PosShellPageState::_setBillDialogHost(QObject* item) {
    _billDialogHost = item;
}

void PosShellPageState::_toonVolledigeBon() {
    if (!isAlive() || _volledigeBonOpen)
        return;
    // The flag keeps pushModal() and popModal() in pairs, since a second opening or closing
    // returns early. It is set before the signal, so that listeners already read the new state.
    _volledigeBonOpen = true;
    pushModal();
    Q_EMIT volledigeBonChanged();
}

void PosShellPageState::_sluitVolledigeBon() {
    // Closing does not test isAlive() as opening does, so the modal pushed at opening can still be
    // popped when the page is no longer alive.
    if (!_volledigeBonOpen)
        return;
    _volledigeBonOpen = false;
    popModal();
    Q_EMIT volledigeBonChanged();
}

} // namespace venquil
