#pragma once

// What the dialogs layer over the sales page shows for the page's own dialogs: one question at a time (the
// cancel-sale confirmation, the stock gate's dialogs, emptying the print buffer), the print management
// sheet, the stock report sheet and the stock list. A page operation opens one and awaits its answer; the
// QML layer follows the properties and hands the operator's answer back through the invokables. Closing a
// dialog any other way answers "no" (or nothing). Owned by the page; UI thread only.

#include "app/sales/products/pos_stock_gate.h"

#include <QCoroTask>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace venquil {

// A question with one or two buttons. Without a cancel label it only informs ("OK" answers false).
struct PosPageQuestion {
    QString key; // objectName of the dialog
    QString title;
    QString text;
    QString cancelLabel;
    QString confirmLabel;
    QString confirmKey;  // objectName of the confirm button
    QString cancelKey;   // objectName of the cancel button; empty: the key and "-cancel"
    bool danger = false; // the confirm button in the danger colours
    QString icon;        // a glyph before the title; empty for none

    bool operator==(const PosPageQuestion&) const = default;
};

// The sold-out notice ("voorraad-uitverkocht-melding", one button "OK") with the given text, and the
// warning "<name> is uitverkocht. Toch verkopen?" ("voorraad-uitverkocht-waarschuwing", "Annuleren" or
// "Toch verkopen").
PosPageQuestion uitverkochtMelding(const QString& text);
PosPageQuestion uitverkochtWaarschuwing(const QString& name);

class PosPageDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool questionOpen READ questionOpen NOTIFY questionChanged)
    Q_PROPERTY(QString questionKey READ questionKey NOTIFY questionChanged)
    Q_PROPERTY(QString questionTitle READ questionTitle NOTIFY questionChanged)
    Q_PROPERTY(QString questionText READ questionText NOTIFY questionChanged)
    Q_PROPERTY(QString questionCancelLabel READ questionCancelLabel NOTIFY questionChanged)
    Q_PROPERTY(QString questionConfirmLabel READ questionConfirmLabel NOTIFY questionChanged)
    Q_PROPERTY(QString questionConfirmKey READ questionConfirmKey NOTIFY questionChanged)
    Q_PROPERTY(QString questionCancelKey READ questionCancelKey NOTIFY questionChanged)
    Q_PROPERTY(bool questionDanger READ questionDanger NOTIFY questionChanged)
    Q_PROPERTY(QString questionIcon READ questionIcon NOTIFY questionChanged)

    Q_PROPERTY(bool printManagementOpen READ printManagementOpen NOTIFY printManagementChanged)

    Q_PROPERTY(bool meldOpen READ meldOpen NOTIFY meldChanged)
    Q_PROPERTY(QString meldProductName READ meldProductName NOTIFY meldChanged)
    // "inStock", "low" or "soldOut".
    Q_PROPERTY(QString meldStatus READ meldStatus NOTIFY meldChanged)
    // "Staat nu op uitverkocht", … and the count question "Hoeveel zijn er nog van <name>?".
    Q_PROPERTY(QString meldHuidig READ meldHuidig NOTIFY meldChanged)
    Q_PROPERTY(QString meldTelVraag READ meldTelVraag NOTIFY meldChanged)
    // The remaining count as text; empty when none.
    Q_PROPERTY(QString meldCount READ meldCount NOTIFY meldChanged)

    Q_PROPERTY(bool lijstOpen READ lijstOpen NOTIFY lijstChanged)
    // One map per row: productId, naam, ondertitel, soldOut.
    Q_PROPERTY(QVariantList lijstRegels READ lijstRegels NOTIFY lijstChanged)
    // "Eén artikel wijkt af" / "<n> artikelen wijken af"; empty without rows.
    Q_PROPERTY(QString lijstKop READ lijstKop NOTIFY lijstChanged)
    // One map per choice article: productId, label, status ("soldOut", "low" or "inStock").
    Q_PROPERTY(QVariantList lijstKeuzes READ lijstKeuzes NOTIFY lijstChanged)
    Q_PROPERTY(QString lijstEmptyText READ lijstEmptyText CONSTANT)
    // The fixed texts of the stock sheets: meldSoldOut, meldLow, meldInStock and their ...Uitleg, meldCancel,
    // meldTelUitleg, meldTelBevestig, lijstTitle, lijstOpVoorraad, lijstAllesOpVoorraad, keuzeTitel,
    // keuzeUitleg.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    explicit PosPageDialogs(QObject* parent = nullptr);
    ~PosPageDialogs() override;

    // Shows the question and answers true only for the confirm button. A question still open is answered
    // false first.
    QCoro::Task<bool> ask(PosPageQuestion question);
    Q_INVOKABLE void answerQuestion(bool confirmed);
    bool questionOpen() const { return _question.has_value(); }
    const std::optional<PosPageQuestion>& question() const { return _question; }
    QString questionKey() const { return _question ? _question->key : QString(); }
    QString questionTitle() const { return _question ? _question->title : QString(); }
    QString questionText() const { return _question ? _question->text : QString(); }
    QString questionCancelLabel() const { return _question ? _question->cancelLabel : QString(); }
    QString questionConfirmLabel() const { return _question ? _question->confirmLabel : QString(); }
    QString questionConfirmKey() const { return _question ? _question->confirmKey : QString(); }
    QString questionCancelKey() const {
        if (!_question)
            return QString();
        return _question->cancelKey.isEmpty() ? _question->key + QStringLiteral("-cancel")
                                              : _question->cancelKey;
    }
    bool questionDanger() const { return _question && _question->danger; }
    QString questionIcon() const { return _question ? _question->icon : QString(); }

    // Completes when the sheet was closed.
    QCoro::Task<void> showPrintManagement();
    Q_INVOKABLE void closePrintManagement();
    bool printManagementOpen() const { return _printManagementOpen; }

    // The stock report sheet: the operator's report, none when cancelled.
    QCoro::Task<std::optional<VoorraadMelding>>
    showMeld(QString productName, ProductAvailabilityStatus status, std::optional<qint64> count);
    // The sheet's buttons: status "soldOut", "low" (with the typed count) or "inStock"; a choice the sheet
    // does not accept (no count above 0, already in stock) is ignored and the sheet stays open.
    Q_INVOKABLE bool chooseMeld(const QString& status, const QString& countText = QString());
    Q_INVOKABLE void cancelMeld();
    bool meldOpen() const { return _meldOpen; }
    QString meldProductName() const { return _meldName; }
    QString meldStatus() const;
    QString meldHuidig() const { return voorraadHuidigeStandTekst(_meldStatus, _meldCount); }
    QString meldTelVraag() const { return voorraadTelVraag(_meldName); }
    QString meldCount() const { return _meldCount ? QString::number(*_meldCount) : QString(); }

    // The stock list; completes when it was closed.
    QCoro::Task<void> showLijst(QList<VoorraadLijstRegel> rows, QList<VoorraadKeuzeChip> keuzes);
    // Replaces the content of the open list (a stock change while it is shown).
    void setLijst(const QList<VoorraadLijstRegel>& rows, const QList<VoorraadKeuzeChip>& keuzes);
    Q_INVOKABLE void closeLijst();
    // The list's buttons, handled by the page: "Alles weer op voorraad", a row's "Op voorraad" and a chip.
    Q_INVOKABLE void vraagAllesOpVoorraad() { Q_EMIT allesOpVoorraadGevraagd(); }
    Q_INVOKABLE void vraagOpVoorraad(const QString& productId) { Q_EMIT opVoorraadGevraagd(productId); }
    Q_INVOKABLE void kiesKeuze(const QString& productId) { Q_EMIT keuzeGekozen(productId); }
    bool lijstOpen() const { return _lijstOpen; }
    QVariantList lijstRegels() const;
    QString lijstKop() const {
        return _lijst.isEmpty() ? QString() : voorraadAfwijkingKop(int(_lijst.size()));
    }
    QVariantList lijstKeuzes() const;
    const QList<VoorraadLijstRegel>& lijst() const { return _lijst; }
    const QList<VoorraadKeuzeChip>& keuzes() const { return _keuzes; }
    static QString lijstEmptyText() {
        return QStringLiteral(
            "Alles staat gewoon te koop. Tik op een artikel in het verkoopscherm om iets op "
            "uitverkocht of bijna op te zetten.");
    }
    static QVariantMap texts();

    // Closes whatever is open without an answer (the page goes).
    void closeAll();

Q_SIGNALS:
    void questionChanged();
    void printManagementChanged();
    void meldChanged();
    void lijstChanged();
    void allesOpVoorraadGevraagd();
    void opVoorraadGevraagd(const QString& productId);
    void keuzeGekozen(const QString& productId);

private:
    // The waiting flows are resumed through these (not through signals of this object), so that a flow
    // still ends when the page and its dialogs go while it waits.
    std::shared_ptr<QPromise<bool>> _questionAnswer;
    std::shared_ptr<QPromise<bool>> _printManagementClosed;
    std::shared_ptr<QPromise<std::optional<VoorraadMelding>>> _meldAnswer;
    std::shared_ptr<QPromise<bool>> _lijstClosed;
    std::optional<PosPageQuestion> _question;
    bool _printManagementOpen = false;
    bool _meldOpen = false;
    QString _meldName;
    ProductAvailabilityStatus _meldStatus = ProductAvailabilityStatus::inStock;
    std::optional<qint64> _meldCount;
    bool _lijstOpen = false;
    QList<VoorraadLijstRegel> _lijst;
    QList<VoorraadKeuzeChip> _keuzes;
};

} // namespace venquil
