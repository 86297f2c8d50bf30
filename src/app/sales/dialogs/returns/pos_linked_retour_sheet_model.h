#pragma once

// The sheet of a return on a receipt ("Retour op bon"): the operator types the receipt number, picks one
// receipt when several registers used that number, ticks the articles that come back, chooses how the money
// goes back and confirms. The sheet books nothing itself: it calls the lookup, the choice and the
// confirmation it was given. It closes with the refunded amount when the money went back to the card
// (`resultCents`), or without one. While it exists it also takes the physical keys on the search step
// (digits, "-", Backspace, Enter), as long as `keyGate` says that nothing lies over it.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/dialogs/returns/pos_linked_retour_rules.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

class QKeyEvent;

namespace venquil {

class PosTextController;

class PosLinkedRetourSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    // "search", "kiezen" or "select".
    Q_PROPERTY(QString step READ stepName NOTIFY changed)
    Q_PROPERTY(QString bonnummer READ bonnummer WRITE setBonnummer NOTIFY changed)
    // Back on the search step with the number of the last search: the number stands selected, so the next
    // digit starts a new number (on the screen's keys and the physical ones) and Backspace clears it.
    Q_PROPERTY(bool numberSelected READ numberSelected NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString searchError READ searchError NOTIFY changed)
    Q_PROPERTY(QString searchButtonText READ searchButtonText NOTIFY changed)
    // One map per candidate: key, saleId, titel, onderregel.
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QString receiptTitle READ receiptTitle NOTIFY changed)
    Q_PROPERTY(QString receiptDate READ receiptDate NOTIFY changed)
    Q_PROPERTY(QString paymentLine READ paymentLine NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    // One map per returnable line: key, index, name, detail, amount, checked, returned.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
    Q_PROPERTY(QString confirmButtonText READ confirmButtonText NOTIFY changed)
    Q_PROPERTY(bool showPinTile READ showPinTile NOTIFY changed)
    Q_PROPERTY(QString pinTileText READ pinTileText CONSTANT)
    Q_PROPERTY(QString cashTileText READ cashTileText NOTIFY changed)
    Q_PROPERTY(QString refundMethodId READ refundMethodId NOTIFY changed)
    Q_PROPERTY(QString refundProviderId READ refundProviderId NOTIFY changed)
    Q_PROPERTY(bool processing READ processing NOTIFY changed)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY changed)
    // The optional reason's text, edited through its form field.
    Q_PROPERTY(QObject* reasonInput READ reasonInputObject CONSTANT)
    // The sheet's height as a share of the available height.
    Q_PROPERTY(double sheetFraction READ sheetFraction NOTIFY changed)

public:
    enum class Step { search, kiezen, select };

    using Fetch = std::function<QCoro::Task<LinkedRetourLookupResult>(QString)>;
    using Confirm = std::function<QCoro::Task<std::optional<QString>>(LinkedRetourSelection)>;

    PosLinkedRetourSheetModel(Fetch lookup, Fetch choose, Confirm confirm, QObject* parent = nullptr);
    ~PosLinkedRetourSheetModel() override;

    // Whether the physical keys may reach the sheet now (no other dialog over it); none: always.
    void setKeyGate(std::function<bool()> gate) { _keyGate = std::move(gate); }

    Step step() const { return _step; }
    QString stepName() const;
    const QString& bonnummer() const { return _bonnummer; }
    // `_zetBonnummer`: replaces the typed text (the field puts its cursor at the end).
    void setBonnummer(const QString& text);
    bool numberSelected() const { return _numberSelected; }
    bool busy() const { return _busy; }
    QString searchError() const { return _searchError.value_or(QString()); }
    QString searchButtonText() const;
    QVariantList candidates() const;
    QString headerTitle() const;
    QString receiptTitle() const;
    QString receiptDate() const;
    QString paymentLine() const;
    QString totalText() const;
    QVariantList rows() const;
    bool hasSelection() const;
    bool confirmEnabled() const { return hasSelection() && !_processing; }
    QString confirmButtonText() const;
    bool hasMspOriginal() const;
    // The card refund is offered (and chosen first) only when the original was paid by card and this register
    // can refund by card.
    bool showPinTile() const;
    static QString pinTileText() { return linkedRetourPinTegelTekst(); }
    QString cashTileText() const { return linkedRetourContantTegelTekst(hasMspOriginal()); }
    const QString& refundMethodId() const { return _refundMethodId; }
    const QString& refundProviderId() const { return _refundProviderId; }
    bool processing() const { return _processing; }
    QString confirmError() const { return _confirmError.value_or(QString()); }
    QObject* reasonInputObject() const;
    PosTextController& reasonInput() const { return *_reason; }
    double sheetFraction() const { return _sheetFraction; }
    const std::optional<LinkedRetourLookupResult>& result() const { return _result; }
    const std::vector<SaleLineEntry>& retourableLines() const { return _retourable; }
    const QList<bool>& checked() const { return _checked; }
    bool isClosed() const { return _closed; }
    // The refunded amount the sheet closed with (card refunds only).
    const std::optional<qint64>& resultCents() const { return _resultCents; }

    Q_INVOKABLE void search();
    Q_INVOKABLE void kies(const QString& saleId);
    // "Ander bonnummer": back to the search, the candidates emptied, the typed number kept.
    Q_INVOKABLE void anderBonnummer();
    // The select step's back button.
    Q_INVOKABLE void terug();
    Q_INVOKABLE void setChecked(int index, bool on);
    // A refund tile: "card" (with "multisafepay") or "cash" (with "manual").
    Q_INVOKABLE void kiesTerugbetaling(const QString& methodId);
    Q_INVOKABLE void confirm();
    // The drag handle: the new share while dragging; `released` closes the sheet when dragged far enough
    // down.
    Q_INVOKABLE void sleepNaar(double fraction, bool released);
    // Dragged away or a tap beside it: closes without a result.
    Q_INVOKABLE void dismiss();
    // One physical key event; true when the sheet took it.
    bool fysiekeToets(const QKeyEvent& event);

    // The running operations, for tests.
    QCoro::Task<void> _search();
    QCoro::Task<void> _kies(QString saleId);
    QCoro::Task<void> _confirm();

Q_SIGNALS:
    void changed();
    // Emitted once, when the sheet closes or is destroyed while open (resultCents then holds its result).
    void closed();

private:
    QCoro::Task<void> _toon(Fetch fetch, QString argument);
    void close(std::optional<qint64> cents);
    std::vector<SaleLineEntry> selectedLines() const;
    bool returned(std::size_t index) const;

    Fetch _lookup;
    Fetch _choose;
    Confirm _confirmOperation;
    std::function<bool()> _keyGate;
    QObject* _keyFilter = nullptr;

    Step _step = Step::search;
    QString _bonnummer;
    bool _numberSelected = false;
    bool _busy = false;
    std::optional<QString> _searchError;
    QList<LinkedRetourKandidaat> _candidates;
    std::optional<LinkedRetourLookupResult> _result;
    std::vector<SaleLineEntry> _retourable;
    QList<bool> _checked;
    QList<bool> _returned; // per returnable line: its whole quantity came back before
    QString _refundMethodId = QStringLiteral("card");
    QString _refundProviderId = QStringLiteral("multisafepay");
    PosTextController* _reason = nullptr;
    bool _processing = false;
    std::optional<QString> _confirmError;
    double _sheetFraction = kLinkedRetourSheetOpen;
    bool _closed = false;
    std::optional<qint64> _resultCents;
};

} // namespace venquil
