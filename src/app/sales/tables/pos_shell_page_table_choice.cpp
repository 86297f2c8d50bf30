/*
 * Runs the page's dialog flows for table retrieval, choosing a bill or target table, the name and
 * pager prompts and splitting a bill. Each flow is a coroutine that shows a dialog, waits for the
 * answer and passes it to the shell controller or back to its caller. The page can go during a
 * wait, so flows check `self` and isAlive() before they touch the page again. An invalid QVariant
 * or an empty optional ends a flow quietly. The flows share one dialogs object and one refund
 * notice, both created on first use.
 */
#include "app/sales/page/pos_shell_page_state.h"
#include "core/runtime/owner_guard.h"

#include "app/controls/input/pos_input_dialogs.h"
#include "app/pos_shell/pos_shell_controller.h"
#include "app/pos_shell/pos_shell_state.h"
#include "app/pos_shell/session/pos_shell_session.h"
#include "app/sales/page/pos_display_formats.h"
#include "app/sales/tables/pos_card_refund_notice.h"
#include "app/sales/tables/pos_split_bill_rules.h"
#include "app/sales/tables/pos_split_bill_sheet.h"
#include "app/sales/tables/pos_table_choice.h"
#include "app/sales/tables/pos_table_choice_dialogs.h"
#include "app/sales/tables/pos_table_retrieval.h"
#include "core/domain/sales/bonnummer.h"
#include "services/runtime/task_outcome.h"
#include "services/settings/venquil_settings_providers.h"

#include <QDateTime>

// Table retrieval, the bill and target-table choice, the pager-number and name prompts and the split sheet.

namespace venquil {

namespace pos_shell_page_table_choice_detail {

// The bill a retrieval works on: its sale, lines and payments, and the list row it came from (none after a
// number search).
struct TerughaalBon {
    SaleEntry sale;
    QList<SaleLineEntry> lines;
    QList<SalePaymentEntry> payments;
    std::optional<AfgerekendeTafelbon> uitLijst;
};

// Copies the items, so the retrieved bill keeps its own lines and payments whatever happens to the
// source vector.
template <typename T> QList<T> toList(const std::vector<T>& items) {
    return QList<T>(items.cbegin(), items.cend());
}

const QString& tafelTerughalenTitel() {
    static const QString text = QStringLiteral("Tafel terughalen");
    return text;
}

} // namespace pos_shell_page_table_choice_detail

PosTableChoiceDialogs& PosShellPageState::tableChoiceDialogs() const {
    // Created on the first call and reused after that, so what the sheets keep in it, such as the
    // split choice, is still there on a later call. The const_cast is needed because this getter
    // is const while the dialogs take a changeable page.
    if (!_tableChoiceDialogs)
        _tableChoiceDialogs = new PosTableChoiceDialogs(const_cast<PosShellPageState&>(*this));
    return *_tableChoiceDialogs;
}

QObject* PosShellPageState::tableChoiceObject() const {
    return &tableChoiceDialogs();
}

PosCardRefundNoticeModel& PosShellPageState::cardRefundNotice() const {
    // The page is the parent and deletes the notice with itself. The notice's destructor finishes
    // a pending promise, which ends the wait in toonPinTeruggestortMelding.
    if (!_cardRefundNotice)
        _cardRefundNotice = new PosCardRefundNoticeModel(const_cast<PosShellPageState*>(this));
    return *_cardRefundNotice;
}

QObject* PosShellPageState::cardRefundNoticeObject() const {
    return &cardRefundNotice();
}

QCoro::Task<void> PosShellPageState::toonPinTeruggestortMelding(qint64 amountCents) {
    const qint64 amount = amountCents;
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return;
    // Each push needs its pop, or the page stays in its modal state. The pop below therefore
    // depends on `self` alone and not on isAlive(): as long as the object exists, the count is put
    // right.
    pushModal();
    // The notice's own task touches nothing of the page once it is resumed, also when the page went.
    auto showing = cardRefundNotice().toon(amount);
    co_await showing; // unguarded: the notice ends the wait when the page goes; `self` is checked after
    if (self)
        popModal();
}

// ---- Name prompt ----

void PosShellPageState::_promptNaamInvoeren() {
    if (!_requirePosOperatorSession())
        return;
    // A QCoro task starts at once and runs on when its handle is dropped, so this plain function
    // can return while the prompt is still open.
    [[maybe_unused]] auto prompting = _promptNaamInvoerenFlow();
}

QCoro::Task<void> PosShellPageState::_promptNaamInvoerenFlow() {
    const QPointer<PosShellPageState> self(this);
    auto asking = _askBillInput(QStringLiteral("text"),
                                {{QStringLiteral("hint"), QStringLiteral("Naam klant / tafel / bestelling")},
                                 {QStringLiteral("confirmLabel"), QStringLiteral("Opslaan")}},
                                tableChoiceDialogs().host());
    const QVariant answer = co_await guard(this, asking);
    // Leaving the prompt without an answer returns here, so the stored name stays as it was and
    // the actions panel stays open.
    if (!self || !isAlive() || !answer.isValid())
        co_return;
    const std::optional<QString> name = posTextInputResult(answer.toString());
    if (!name)
        co_return;
    auto saving = controller().setOrderCustomerName(*name);
    // The panel closes after the save has been awaited, and only if the page is still there by
    // then.
    co_await guard(this, saving);
    if (self && isAlive())
        setActionsPanelOpen(false);
}

// ---- Pager prompt ----

QCoro::Task<std::optional<QString>>
PosShellPageState::_vraagPagernummerIndienNodig(std::optional<bool> treatAsTableOrderArgument) {
    // An empty result covers several cases: no question needed, an empty entry, a closed prompt or
    // a page that went. Callers can't tell these apart and can only go on without a number.
    const std::optional<bool> treatAsTableOrder = treatAsTableOrderArgument;
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return std::nullopt;
    const VenquilSettingsProviders& settings = session()->settings();
    // The settings are read before the first wait, so one run keeps to the same mode, roles and
    // input kind even if they change while the roles are looked up.
    const VenquilBuzzerMode mode = settings.buzzerMode();
    const QStringList roleKeys = settings.buzzerRoleKeys();
    const VenquilBuzzerInputMode inputMode = settings.buzzerInputMode();
    const PosShellState& state = shellState();
    if (state.receiptLines().isEmpty())
        co_return std::nullopt;
    // An explicit false counts as an answer too: value_or falls back to the active order type only
    // when the caller passed nothing.
    const bool tableOrder = treatAsTableOrder.value_or(state.activeOrderType() == QStringLiteral("table"));
    if (!posPagerModusVraagt(mode, tableOrder))
        co_return std::nullopt;
    // With no role keys set the question is asked without looking at the printers. Otherwise the
    // roles of the current bill are fetched first, and a failed fetch is passed on as an empty
    // optional, which is not the same as an empty set; posPagerRollenVragen decides on both.
    if (!roleKeys.isEmpty()) {
        auto looking = asOutcome([this] { return controller().printerRollenVanHuidigeBon(); });
        const TaskOutcome<QSet<QString>> roles = co_await guard(this, looking);
        if (!self || !isAlive())
            co_return std::nullopt;
        const std::optional<QSet<QString>> found =
            roles ? std::optional<QSet<QString>>(roles.value()) : std::nullopt;
        if (!posPagerRollenVragen(roleKeys, found))
            co_return std::nullopt;
    }
    const bool asText = inputMode == VenquilBuzzerInputMode::text;
    const QVariantMap options =
        asText ? QVariantMap{{QStringLiteral("title"), QStringLiteral("Pager")},
                             {QStringLiteral("hint"), QStringLiteral("Naam of nummer")},
                             {QStringLiteral("confirmLabel"), QStringLiteral("Bevestig")}}
               : QVariantMap{
                     {QStringLiteral("title"), QStringLiteral("Pagernummer")},
                     {QStringLiteral("helperText"),
                      QStringLiteral("Geef het nummer van de pager die de klant meekrijgt. Overslaan mag: "
                                     "dan gaat de bon zonder pagernummer door.")},
                     {QStringLiteral("confirmLabel"), QStringLiteral("Bevestig")},
                     {QStringLiteral("telephoneOrder"), true},
                     {QStringLiteral("useRootNavigator"), false}};
    auto asking = _askBillInput(asText ? QStringLiteral("text") : QStringLiteral("numeric"), options,
                                tableChoiceDialogs().host());
    const QVariant answer = co_await guard(this, asking);
    if (!self || !isAlive() || !answer.isValid())
        co_return std::nullopt;
    // An empty entry is a skip: no pager number.
    const QString number = answer.toString().trimmed();
    if (number.isEmpty())
        co_return std::nullopt;
    co_return number;
}

// ---- Table retrieval ----

void PosShellPageState::_openTafelTerughalenModal() {
    if (!_requirePosOperatorSession())
        return;
    [[maybe_unused]] auto opening = _openTafelTerughalenFlow();
}

// The texts are taken by value because the coroutine may outlive the caller's strings. Nothing of
// the page is used after the wait, which is why callers can await this without a guard as long as
// they return right after it.
QCoro::Task<void> PosShellPageState::_meldTafelTerughalen(QString title, QString text) {
    auto showing = tableChoiceDialogs().showMelding(title, text);
    [[maybe_unused]] const QVariant closed = co_await showing;
}

QCoro::Task<void> PosShellPageState::_openTafelTerughalenFlow() {
    using namespace pos_shell_page_table_choice_detail;
    const QPointer<PosShellPageState> self(this);
    setActionsPanelOpen(false);
    PosShellController& shell = controller();
    auto loading = asOutcome([&shell] { return shell.afgerekendeTafelbonnen(); });
    const TaskOutcome<QList<AfgerekendeTafelbon>> loaded = co_await guard(this, loading);
    if (!self || !isAlive())
        co_return;
    // A failed load gets a message, but an empty list does not count as failure: the list dialog
    // still opens, with no rows.
    if (!loaded) {
        auto telling = _meldTafelTerughalen(
            tafelTerughalenTitel(),
            QStringLiteral("De afgerekende tafels konden niet worden geladen. Probeer het opnieuw."));
        co_await telling;
        co_return;
    }
    const QList<AfgerekendeTafelbon> bonnen = loaded.value();
    QList<TafelTerughalenRij> rows;
    // One moment is used for all rows, so they can't disagree when the clock moves on during the
    // loop.
    const QDateTime now = QDateTime::currentDateTime();
    for (const AfgerekendeTafelbon& bon : bonnen)
        rows << tafelTerughalenRij(bon, now);
    auto listing = tableChoiceDialogs().showLijst(rows);
    const QVariant choice = co_await guard(this, listing);
    if (!self || !isAlive() || !choice.isValid())
        co_return;

    std::optional<TerughaalBon> gekozen;
    // The answer is either the word "zoeken" or the id of a listed sale, so one string carries
    // both kinds of choice.
    if (choice.toString() == QLatin1String("zoeken")) {
        auto asking = _askBillInput(
            QStringLiteral("numeric"),
            {{QStringLiteral("title"), tafelTerughalenTitel()},
             {QStringLiteral("helperText"), QStringLiteral("Bonnummer van de afgerekende tafelbon.")},
             {QStringLiteral("confirmLabel"), QStringLiteral("Zoeken")}},
            tableChoiceDialogs().host());
        const QVariant typed = co_await guard(this, asking);
        if (!self || !isAlive() || !typed.isValid())
            co_return;
        auto looking = shell.lookupSaleForLinkedRetour(typed.toString());
        const LinkedRetourLookupResult found = co_await guard(this, looking);
        if (!self || !isAlive())
            co_return;
        LinkedRetourLookupResult result = found;
        // When the lookup yields a candidate, a second call fetches that bill and its result
        // replaces the first. Without a candidate the first result goes on to the refusal test as
        // it is.
        if (const std::optional<QString> eigen = tafelTerughalenEigenKandidaat(found)) {
            auto choosing = shell.kiesBonVoorLinkedRetour(*eigen);
            const LinkedRetourLookupResult chosen = co_await guard(this, choosing);
            if (!self || !isAlive())
                co_return;
            result = chosen;
        }
        if (const std::optional<QString> refusal = tafelTerughalenZoekWeigering(result)) {
            auto telling = _meldTafelTerughalen(tafelTerughalenTitel(), *refusal);
            co_await telling;
            co_return;
        }
        // Dereferencing the sale relies on tafelTerughalenZoekWeigering giving a text for each
        // result that has no sale. The last member stays empty, which later makes the flow look up
        // the payment names itself.
        gekozen = TerughaalBon{*result.sale, result.saleLines, result.salePayments, std::nullopt};
    } else {
        const QString saleId = choice.toString();
        // The list loaded before the dialog is searched, not a fresh one, so the bill is the one
        // that was shown. An id that is not in it ends the flow without a message.
        for (const AfgerekendeTafelbon& bon : bonnen)
            if (bon.sale.id == saleId)
                gekozen = TerughaalBon{bon.sale, toList(bon.lines), toList(bon.payments), bon};
        if (!gekozen)
            co_return;
    }
    const TerughaalBon bon = *gekozen;
    const std::optional<QString> bonnummer = BonnummerVanVerkoop::bonnummer(bon.sale);

    // The blockade is checked before the confirmation, so nobody is asked to confirm a retrieval
    // that is then refused. A returned text is the reason; an empty optional means the flow may go
    // on.
    auto checking = shell.corrigeerBonBlokkade(bon.lines, bon.sale);
    const std::optional<QString> blokkade = co_await guard(this, checking);
    if (!self || !isAlive())
        co_return;
    if (blokkade) {
        auto telling = _meldTafelTerughalen(tafelTerughalenNietTerugTitel(bonnummer), *blokkade);
        co_await telling;
        co_return;
    }

    // The refund method must be known before the question, since the same value builds the
    // question and later translates the answer. Using a newer value for the second step could give
    // an answer a meaning the user did not see.
    auto refunding = shell.terugbetaalwijzeVoor(bon.sale, bon.payments);
    const PosTerugbetaalwijze terugbetaling = co_await guard(this, refunding);
    if (!self || !isAlive())
        co_return;
    QString betaalwijzen;
    QString title;
    // A listed bill already carries its payment names and table label. After a number search these
    // are missing, so the names are fetched here and the title uses the bill number instead.
    if (bon.uitLijst) {
        betaalwijzen = bon.uitLijst->betaalwijzen;
        title = bon.uitLijst->tafelLabel + QStringLiteral(" terughalen?");
    } else {
        auto naming = shell.betaalwijzenVan(bon.payments);
        betaalwijzen = co_await guard(this, naming);
        if (!self || !isAlive())
            co_return;
        title = QStringLiteral("Tafelbon ") + bonnummer.value_or(QString()) + QStringLiteral(" terughalen?");
    }
    auto confirming = tableChoiceDialogs().showVraag(
        tafelTerughalenVraag(title, bonnummer, bon.sale.totalCents, betaalwijzen, terugbetaling));
    const QVariant answer = co_await guard(this, confirming);
    if (!self || !isAlive() || !answer.isValid())
        co_return;
    const std::optional<TafelTerughalenTerugbetaling> refund =
        tafelTerughalenTerugbetaling(answer.toString(), terugbetaling);
    // An answer that matches no refund method stops here, before the correction is called.
    if (!refund)
        co_return;

    // This is the step that carries out the correction, so it comes after all checks and the
    // confirmation. The result is reversed from what one may expect: a text means failure and an
    // empty optional means success.
    auto correcting = shell.corrigeerBonVolledig(bon.lines, bon.sale, refund->methodId, refund->provider);
    const std::optional<QString> failure = co_await guard(this, correcting);
    if (!self || !isAlive())
        co_return;
    if (failure) {
        auto telling = _meldTafelTerughalen(QStringLiteral("Tafel terughalen mislukt"), *failure);
        co_await telling;
        co_return;
    }
    // The notice follows only after a correction that succeeded and only for this provider, with
    // the bill's full total. Other refunds end without a message from this flow.
    if (refund->provider == QLatin1String("multisafepay")) {
        auto telling = toonPinTeruggestortMelding(bon.sale.totalCents);
        co_await guard(this, telling);
    }
}

// ---- Bill and target-table choice ----

QCoro::Task<std::optional<qint64>>
PosShellPageState::_kiesRekeningDialog(QString tableIdArgument, QString tableNameArgument,
                                       QString titleArgument, RekeningLabel rekeningLabelArgument) {
    // The arguments come by value because the flow goes on after the caller's expression has
    // ended. The label function in particular is first called after the bills have loaded.
    const QString tableId = tableIdArgument;
    const QString tableName = tableNameArgument;
    const QString title = titleArgument;
    const RekeningLabel rekeningLabel = rekeningLabelArgument;
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return std::nullopt;
    auto loading = controller().rekeningenVanTafel(tableId);
    const QList<PosTafelRekening> bills = co_await guard(this, loading);
    if (!self || !isAlive())
        co_return std::nullopt;
    auto choosing = tableChoiceDialogs().showRekening(
        title, posRekeningTegels(tableName, bills, rekeningLabel), static_cast<int>(bills.size()));
    const QVariant answer = co_await guard(this, choosing);
    if (!self || !isAlive() || !answer.isValid())
        co_return std::nullopt;
    // The number goes back unchanged, and 0 is a valid answer with its own meaning in
    // _kiesDoelRekening. Test the optional for a value, not the number for being nonzero.
    co_return answer.toLongLong();
}

QCoro::Task<std::optional<PosShellPageState::DoelRekening>>
PosShellPageState::_kiesDoelRekening(QString tableIdArgument) {
    const QString tableId = tableIdArgument;
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return std::nullopt;
    // The table is copied, so its name stays valid while the dialog is open and the shell's list
    // may change.
    std::optional<PosTableView> target;
    for (const PosTableView& table : shellState().tables())
        if (table.id == tableId)
            target = table;
    // A table that is unknown or not occupied needs no choice, so no dialog opens. The result
    // still holds a value, because an empty optional stands for a choice that was broken off.
    if (!target || target->status != QLatin1String("occupied"))
        co_return DoelRekening{std::nullopt, false};
    const QString name = target->name;
    // The label function captures the name by copy, as it is called later inside the other
    // coroutine. Bill 2 of a table named "Tafel 5" reads "Bij Tafel 5-2".
    auto choosing = _kiesRekeningDialog(
        tableId, name, name + QStringLiteral(" is bezet. Waar moet het heen?"),
        [name](const PosTafelRekening& bill) {
            return QStringLiteral("Bij ") + name + QLatin1Char('-') + QString::number(bill.tableBillNumber);
        });
    const std::optional<qint64> chosen = co_await guard(this, choosing);
    if (!self || !isAlive() || !chosen)
        co_return std::nullopt;
    // The 0 is turned into no bill with true, which keeps it apart from the free table above,
    // where the flag is false. A chosen 17 gives 17 with false.
    if (*chosen == 0)
        co_return DoelRekening{std::nullopt, true};
    co_return DoelRekening{*chosen, false};
}

QCoro::Task<std::optional<QString>> PosShellPageState::_kiesDoelTafel() {
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return std::nullopt;
    const QList<PosDoelTafelRij> rows = posDoelTafels(shellState().tables(), shellState().activeTableId());
    // With no rows a short notice takes the place of an empty dialog. The caller gets the same
    // empty result as after a dialog closed without a choice.
    if (rows.isEmpty()) {
        _toonMelding(PosPageNotice{QStringLiteral("Geen andere tafel beschikbaar."), 4000,
                                   QStringLiteral("default"), 16, QString(), false});
        co_return std::nullopt;
    }
    auto choosing = tableChoiceDialogs().showDoelTafel(rows);
    const QVariant answer = co_await guard(this, choosing);
    if (!self || !isAlive() || !answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

// ---- Split sheet ----

QCoro::Task<std::optional<PosSplitResult>> PosShellPageState::_showPosSplitBillSheet() {
    const QPointer<PosShellPageState> self(this);
    if (!isAlive())
        co_return std::nullopt;
    // The lines are copied before the sheet opens, and the same copies translate the choice
    // afterwards. Reading them again after the wait could link the selection to lines the sheet
    // did not show.
    const QList<PosReceiptLineView> receiptLines = shellState().receiptLines();
    const QList<PosOrderLineView> orderLines = shellState().lines();
    const bool tableOrder = shellState().activeOrderType() == QStringLiteral("table");
    // When an asker is set it replaces the sheet entirely and its result is returned as given, so
    // the test for an empty selection below does not apply to it. Nothing of the page is used
    // after this wait.
    if (_splitBillAsker) {
        auto answering = _splitBillAsker(receiptLines, tableOrder, orderLines);
        const std::optional<PosSplitResult> result = co_await answering;
        co_return result;
    }
    PosTableChoiceDialogs& dialogs = tableChoiceDialogs();
    auto choosing = dialogs.showSplits(receiptLines, tableOrder);
    const QVariant action = co_await guard(this, choosing);
    if (!self || !isAlive() || !action.isValid())
        co_return std::nullopt;
    PosSplitResult result;
    result.mode = action.toString();
    // The answer holds just the mode; the selection itself stays in the dialogs object, so it is
    // read here, after the sheet has answered and the page is known to be alive.
    result.selections = splitNaarSelecties(receiptLines, orderLines, tableChoiceDialogs().splitChosen());
    // Nothing chosen (the action buttons wait for a choice) is no result.
    if (result.selections.isEmpty())
        co_return std::nullopt;
    co_return result;
}

} // namespace venquil
