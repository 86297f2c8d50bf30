#pragma once

// The dialogs of table retrieval and the table choosers as the page's layer shows them: one at a time,
// opened by the page's operations, each completing with the operator's answer (an invalid QVariant when it
// was closed without one). The layer (PosTableChoiceLayer.qml) draws the open one from these properties and
// answers through `answer` / `dismiss`.

#include "app/pos_shell/pos_shell_views.h"
#include "app/sales/tables/pos_table_choice.h"
#include "app/sales/tables/pos_table_retrieval.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>

template <typename T> class QPromise;

namespace venquil {

class PosShellPageState;

class PosTableChoiceDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The page makes its own.")

    // "" (none), "lijst" (paid table receipts), "melding" (a message with "Sluiten"), "vraag" (the refund
    // question), "rekening" (the bill dialog), "doelTafel" (the target-table sheet), "splitsen" (the split
    // sheet).
    Q_PROPERTY(QString dialog READ dialog NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    // The list's rows (saleId, key, titel, onderregel, bedrag).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The target tables (tableId, key, titel, ondertitel).
    Q_PROPERTY(QVariantList tables READ tables NOTIFY changed)
    // The question's buttons (key, label, answer, filled, outlined).
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY changed)
    // The bill dialog's tiles (key, label, bezet, klantnaam, regels, answer, background, foreground).
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    // The split sheet's bill lines in bill order (key, naam, regel: "chosen / quantity · total", kanMinder,
    // kanMeer, gekozen), the chosen parts (key, tekst: "q× name", bedrag), their total, whether anything is
    // chosen, and whether the order is a table order (the new-bill button).
    Q_PROPERTY(QVariantList splitLines READ splitLines NOTIFY changed)
    Q_PROPERTY(QVariantList splitSelected READ splitSelected NOTIFY changed)
    Q_PROPERTY(QString splitSelectedTotal READ splitSelectedTotal NOTIFY changed)
    Q_PROPERTY(bool splitHasSelection READ splitHasSelection NOTIFY changed)
    Q_PROPERTY(bool splitTableOrder READ splitTableOrder NOTIFY changed)
    // The width of the open dialog's content.
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY changed)
    // The fixed texts of the dialogs (cancel, close, search, empty, split, …).
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // Written by the layer: the size it covers.
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY changed)
    // Written by the layer: the item over which the input dialogs of this area open.
    Q_PROPERTY(QObject* host READ host WRITE setHost NOTIFY changed)

public:
    explicit PosTableChoiceDialogs(PosShellPageState& page);
    // Open dialogs answer none.
    ~PosTableChoiceDialogs() override;

    QString dialog() const { return _dialog; }
    QString title() const { return _title; }
    QString text() const { return _text; }
    QVariantList rows() const { return _rows; }
    QVariantList tables() const { return _tables; }
    QVariantList buttons() const { return _buttons; }
    QVariantList tiles() const { return _tiles; }
    QVariantList splitLines() const;
    QVariantList splitSelected() const;
    QString splitSelectedTotal() const;
    bool splitHasSelection() const;
    bool splitTableOrder() const { return _splitTableOrder; }
    double contentWidth() const;
    static QVariantMap texts();
    double screenWidth() const { return _screenWidth; }
    void setScreenWidth(double width);
    QObject* host() const { return _host; }
    void setHost(QObject* host);

    // Each shows its dialog (closing one still open, which answers none) and completes with the answer:
    // the list gives a sale id or "zoeken"; the message nothing; the question its button's answer; the bill
    // dialog the tile's number; the target sheet a table id; the split sheet the chosen action
    // ("nieuwe_rekening", "verhuizen" or "afrekenen"; the choice per bill line is in `splitChosen`).
    QCoro::Task<QVariant> showLijst(const QList<TafelTerughalenRij>& rows);
    QCoro::Task<QVariant> showMelding(const QString& title, const QString& text);
    QCoro::Task<QVariant> showVraag(const TafelTerughalenVraag& question);
    QCoro::Task<QVariant> showRekening(const QString& title, const QList<PosRekeningTegel>& tiles,
                                       int billCount);
    QCoro::Task<QVariant> showDoelTafel(const QList<PosDoelTafelRij>& rows);
    QCoro::Task<QVariant> showSplits(const QList<PosReceiptLineView>& lines, bool tableOrder);

    // The split sheet's chosen quantity per bill line key (only quantities above 0).
    const QHash<QString, double>& splitChosen() const { return _splitChosen; }

    // Closes the open dialog with that answer.
    Q_INVOKABLE void answer(const QVariant& value);
    // Closes the open dialog without an answer (cancel, tap outside, drag down).
    Q_INVOKABLE void dismiss();
    // The split sheet: a line's choice moved by `step` (+1, -1), held between 0 and the line's quantity;
    // "Alles" chooses the whole line.
    Q_INVOKABLE void stepSplit(const QString& key, double step);
    Q_INVOKABLE void splitAll(const QString& key);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<QVariant> _open(QString kind);
    void _close(const QVariant& value);

    PosShellPageState& _page;
    QString _dialog;
    QString _title;
    QString _text;
    QVariantList _rows;
    QVariantList _tables;
    QVariantList _buttons;
    QVariantList _tiles;
    QList<PosReceiptLineView> _split;
    QHash<QString, double> _splitChosen;
    bool _splitTableOrder = false;
    int _billCount = 0;
    double _screenWidth = 1280;
    QPointer<QObject> _host;
    std::shared_ptr<QPromise<QVariant>> _pending;
};

} // namespace venquil
