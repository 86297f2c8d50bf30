/*
 * Declares a dialog model that holds the unsaved fields of one payment method, and a panel model
 * that owns it along with the loaded list. QML binds to the properties and calls openDialog,
 * confirmDelete and answerDelete; the dialog reports back through its submitted, cancelled and
 * snackShown signals and stores nothing itself. Which fields apply is computed from the chosen
 * kind, both for display and for the input that is saved. Work on the stored data runs in private
 * coroutines that end with changed or operationFinished.
 */
#pragma once

// View models of the options tab "Betaalwijzen": the list of payment methods, the dialog that creates or
// edits one (its defaults and which fields it shows for a kind), the deletion question, and the saves
// through the admin service. Deactivated methods stay listed, muted, with "Nee".

#include "app/backoffice/options/options_page_model.h"
#include "services/backoffice/payment_methods_admin_service.h"

#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

namespace venquil {

// "Contant", "Pin / kaart", "Op rekening", "Bon / kadobon"; any other kind unchanged.
QString paymentBehaviorLabel(const QString& behavior);

// Works on copies and has no access to the panel or the session, so it can be built and tested
// with plain values. Properties marked CONSTANT depend on the entry and options given at
// construction, which are not altered later; the rest share one changed signal.
class PaymentMethodDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the payment methods panel")

    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString drawerLabel READ drawerLabel WRITE setDrawerLabel NOTIFY changed)
    Q_PROPERTY(QString behavior READ behavior WRITE setBehavior NOTIFY changed)
    Q_PROPERTY(QVariantList behaviorItems READ behaviorItems CONSTANT)
    Q_PROPERTY(bool behaviorEnabled READ behaviorEnabled CONSTANT)
    Q_PROPERTY(bool showDrawerFields READ showDrawerFields NOTIFY changed)
    Q_PROPERTY(bool showChangeDrawer READ showChangeDrawer NOTIFY changed)
    Q_PROPERTY(QVariantList changeDrawerItems READ changeDrawerItems NOTIFY changed)
    Q_PROPERTY(QString changeDrawer READ changeDrawer WRITE setChangeDrawer NOTIFY changed)
    Q_PROPERTY(QVariantList receiptDrawerItems READ receiptDrawerItems CONSTANT)
    Q_PROPERTY(QString receiptDrawer READ receiptDrawer WRITE setReceiptDrawer NOTIFY changed)
    Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY changed)
    Q_PROPERTY(bool showAllowNegative READ showAllowNegative NOTIFY changed)
    Q_PROPERTY(bool allowNegative READ allowNegative WRITE setAllowNegative NOTIFY changed)
    Q_PROPERTY(bool opensCashDrawer READ opensCashDrawer WRITE setOpensCashDrawer NOTIFY changed)
    Q_PROPERTY(bool roundsToFiveCents READ roundsToFiveCents WRITE setRoundsToFiveCents NOTIFY changed)
    Q_PROPERTY(bool isQuickCheckout READ isQuickCheckout WRITE setIsQuickCheckout NOTIFY changed)
    Q_PROPERTY(bool showTerminalSelector READ showTerminalSelector NOTIFY changed)
    Q_PROPERTY(QVariantList terminalItems READ terminalItems CONSTANT)
    Q_PROPERTY(QString providerOverride READ providerOverride WRITE setProviderOverride NOTIFY changed)
    Q_PROPERTY(bool isBuiltIn READ isBuiltIn CONSTANT)

public:
    // An absent entry means a new method. The options are the drawers that can be chosen, and the
    // override is the terminal code currently stored for this method, if there is one.
    PaymentMethodDialogModel(std::optional<PaymentMethodEntry> existing,
                             std::vector<PaymentMethodEntry> options, bool pinIntegrationEnabled,
                             std::optional<QString> currentProviderOverride, QObject* parent = nullptr);

    QString title() const;
    QString name() const { return _name; }
    void setName(const QString& text) { set(_name, text); }
    QString drawerLabel() const { return _drawerLabel; }
    void setDrawerLabel(const QString& text) { set(_drawerLabel, text); }
    QString behavior() const { return _behavior; }
    void setBehavior(const QString& behavior);
    QVariantList behaviorItems() const;
    bool behaviorEnabled() const { return !isBuiltIn(); }
    // A method on account has no drawer balance, so its drawer label and receipt drawer are hidden
    // and also left out of the input.
    bool showDrawerFields() const { return _behavior != QLatin1String("account"); }
    // Change applies to cash and electronic payments; for other kinds the stored choice is left
    // out on saving.
    bool showChangeDrawer() const {
        return _behavior == QLatin1String("cash") || _behavior == QLatin1String("electronic");
    }
    QVariantList changeDrawerItems() const;
    // QML sees an absent choice as the empty string, the value of the first item in the list.
    QString changeDrawer() const { return _changeDrawer.value_or(QString()); }
    void setChangeDrawer(const QString& id);
    QVariantList receiptDrawerItems() const;
    QString receiptDrawer() const { return _receiptDrawer.value_or(QString()); }
    void setReceiptDrawer(const QString& id);
    bool isActive() const { return _isActive; }
    void setIsActive(bool on) { set(_isActive, on); }
    // Negative amounts can be allowed for the electronic kind alone; input() combines this with
    // the flag, so a value left over from another kind is not saved.
    bool showAllowNegative() const { return _behavior == QLatin1String("electronic"); }
    bool allowNegative() const { return _allowNegative; }
    void setAllowNegative(bool on) { set(_allowNegative, on); }
    bool opensCashDrawer() const { return _opensCashDrawer; }
    void setOpensCashDrawer(bool on) { set(_opensCashDrawer, on); }
    bool roundsToFiveCents() const { return _roundsToFiveCents; }
    void setRoundsToFiveCents(bool on) { set(_roundsToFiveCents, on); }
    bool isQuickCheckout() const { return _isQuickCheckout; }
    void setIsQuickCheckout(bool on) { set(_isQuickCheckout, on); }
    // Builds on showAllowNegative because that is the test for the electronic kind. Changing the
    // rule for negative amounts therefore changes this selector and providerOverrideForSave as
    // well.
    bool showTerminalSelector() const { return _pinIntegrationEnabled && showAllowNegative(); }
    QVariantList terminalItems() const;
    QString providerOverride() const { return _providerOverride.value_or(QString()); }
    void setProviderOverride(const QString& code);
    // False for a new method, since there is no entry to ask.
    bool isBuiltIn() const { return _existing && _existing->isBuiltIn; }
    const std::optional<PaymentMethodEntry>& existing() const { return _existing; }

    // The input the dialog hands over; none (with "Naam is verplicht.") for a blank name.
    std::optional<PaymentMethodEditInput> input() const;
    // The terminal choice that goes with it: only while the terminal choice is shown.
    std::optional<QString> providerOverrideForSave() const;

    // "Opslaan" and "Annuleren".
    Q_INVOKABLE void submit();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    // Shared by all editable properties, so one edit makes QML re-read the dependent ones too,
    // such as the visibility of fields after a change of kind.
    void changed();
    // Emitted after the name has been checked. The receiver reads input() and
    // providerOverrideForSave() while handling it.
    void submitted();
    void cancelled();
    void snackShown(const QString& text, int durationMs);

private:
    // Skips equal values, which keeps a two-way binding from QML from going round in circles:
    // writing back the value just read emits nothing.
    template <typename T> void set(T& field, const T& value) {
        if (field == value)
            return;
        field = value;
        Q_EMIT changed();
    }
    QString optionLabel(const PaymentMethodEntry& option) const;

    std::optional<PaymentMethodEntry> _existing;
    std::vector<PaymentMethodEntry> _options;
    // The state of the pin setting when the dialog was opened; a later change of the setting
    // doesn't show in an open dialog.
    bool _pinIntegrationEnabled = false;
    QString _name;
    QString _drawerLabel;
    // The kind a new method starts with. The constructor derives the two cash flags from it, so
    // changing it to "cash" would turn both on.
    QString _behavior = QStringLiteral("electronic");
    bool _isActive = true;
    bool _allowNegative = false;
    bool _isQuickCheckout = false;
    bool _opensCashDrawer = false;
    bool _roundsToFiveCents = false;
    std::optional<QString> _changeDrawer;
    std::optional<QString> _receiptDrawer;
    std::optional<QString> _providerOverride;
};

// Owns the list and at most one dialog. The settings right is checked when a dialog or deletion
// question is opened, the signed-in user when the work is about to start.
class PaymentMethodsPanelModel : public OptionsPanelModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    // VenquilAdminTable rows {id, cells, inactive} of the undeleted methods.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(QVariantList columns READ columns CONSTANT)
    // [{id, label}] of the "Verwijder …" buttons (only with canManage).
    Q_PROPERTY(QVariantList deleteButtons READ deleteButtons NOTIFY changed)
    Q_PROPERTY(PaymentMethodDialogModel* dialog READ dialog NOTIFY dialogChanged)
    // The method the deletion question is about ("" for none) and its text.
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY changed)

public:
    static constexpr const char* kNoUser =
        "Meld eerst een verkoper aan zodat verkoopacties gekoppeld kunnen worden.";

    explicit PaymentMethodsPanelModel(QObject* parent = nullptr);
    ~PaymentMethodsPanelModel() override;

    bool loading() const { return _loading; }
    QString error() const { return _error.value_or(QString()); }
    QVariantList rows() const;
    QVariantList columns() const;
    QVariantList deleteButtons() const;
    // Null while no dialog is open. The panel keeps ownership, so QML should follow dialogChanged
    // and not hold on to the pointer.
    PaymentMethodDialogModel* dialog() const { return _dialog.get(); }
    QString deleteQuestion() const;
    const std::vector<PaymentMethodEntry>& methods() const { return _methods; }

    // "Nieuwe betaalwijze" (empty id) or a tap on a row.
    Q_INVOKABLE void openDialog(const QString& methodId);
    Q_INVOKABLE void confirmDelete(const QString& methodId);
    // The answer of the deletion question.
    Q_INVOKABLE void answerDelete(bool yes);

    // The change drawer column: the named method's name, or the id itself.
    QString changeDrawerLabel(const PaymentMethodEntry& method) const;

Q_SIGNALS:
    void dialogChanged();
    // A save or deletion ended (for tests).
    void operationFinished();

protected:
    void sessionSet() override;

private:
    PaymentMethodsAdminService service() const;
    // Must run after the session is set, because service() reads the actor and the database from
    // it.
    QCoro::Task<void> reload();
    QCoro::Task<void> runSave(PaymentMethodEditInput input, std::optional<QString> providerOverride);
    QCoro::Task<void> runDelete(PaymentMethodEntry method);
    // Does nothing when no dialog is open, so it may be called from both the cancel and the submit
    // path.
    void closeDialog();
    const PaymentMethodEntry* find(const QString& id) const;
    bool hasUser() const;

    // Starts true so that the page shows loading, not an empty list, until the first load has
    // ended.
    bool _loading = true;
    std::optional<QString> _error;
    // Everything loaded, including entries marked as deleted; rows() and deleteButtons() filter
    // those out, while find() still sees them.
    std::vector<PaymentMethodEntry> _methods;
    std::unique_ptr<PaymentMethodDialogModel> _dialog;
    // Set while the deletion question is open. Either answer clears it.
    std::optional<QString> _deleteId;
};

} // namespace venquil
