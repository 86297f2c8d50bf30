#pragma once

// The gift-card issue dialog ("Kadobon uitgeven"): the operator picks a free amount or an amount tied to an
// article, the value per card and the number of cards, and the dialog hands them to its caller, which puts
// one gift-card line on the current sale. The card itself is made and printed after payment. The model is
// made by the sales page for one showing; the dialog in QML reads its properties and calls its invokables,
// and the page waits for `closed`.

#include "app/pos_shell/pos_shell_views.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace venquil {

class PosTextController;

// The value field's text in cents: trimmed, a comma read as the decimal point, rounded to whole cents; a
// text that is no number gives 0.
qint64 posGiftCardIssueValueCents(const QString& text);
// The products the article list offers: all of them, sorted by name in character-code order (upper case
// before lower case).
QList<PosProductView> posGiftCardIssueSelectableProducts(QList<PosProductView> products);
// "Op de bon" for one card, "Op de bon (3)" for more.
QString posGiftCardIssueAddLabel(int count);

class PosGiftCardIssueDialogModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the sales page")

    Q_PROPERTY(bool articleSpecific READ articleSpecific NOTIFY changed)
    Q_PROPERTY(QString selectedProductId READ selectedProductIdText NOTIFY changed)
    // The position of the chosen article in `products`; -1 for none.
    Q_PROPERTY(int selectedProductIndex READ selectedProductIndex NOTIFY changed)
    // The article list: {id, name} in list order.
    Q_PROPERTY(QVariantList products READ products CONSTANT)
    // The value field's text (a PosTextController).
    Q_PROPERTY(QObject* valueController READ valueControllerObject CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(bool canDecrement READ canDecrement NOTIFY changed)
    Q_PROPERTY(bool canIncrement READ canIncrement NOTIFY changed)
    Q_PROPERTY(QString productError READ productErrorText NOTIFY changed)
    Q_PROPERTY(QString amountError READ amountErrorText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString addLabel READ addLabel NOTIFY changed)
    // The fixed texts: title, freeAmount, articleSpecific, article, value, countLabel, note, cancel, and the
    // glyphs euroIcon, bagIcon, addIcon, minusIcon, plusIcon.
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // The content's width in logical pixels.
    Q_PROPERTY(int contentWidth READ contentWidth CONSTANT)

public:
    // The action that puts the cards on the sale: linked product id, number of cards, value per card.
    using AddToSale = std::function<QCoro::Task<void>(std::optional<QString> linkedProductId, qint64 quantity,
                                                      qint64 valueCents)>;

    PosGiftCardIssueDialogModel(QList<PosProductView> products, AddToSale addToSale,
                                QObject* parent = nullptr);
    ~PosGiftCardIssueDialogModel() override;

    bool articleSpecific() const { return _articleSpecific; }
    const std::optional<QString>& selectedProductId() const { return _selectedProductId; }
    QString selectedProductIdText() const { return _selectedProductId.value_or(QString()); }
    int selectedProductIndex() const;
    QVariantList products() const;
    const QList<PosProductView>& selectableProducts() const { return _products; }
    QObject* valueControllerObject() const;
    PosTextController& valueController() const { return *_valueController; }
    int count() const { return _count; }
    bool canDecrement() const { return _count >= 2; }
    bool canIncrement() const { return _count <= 9; }
    const std::optional<QString>& productError() const { return _productError; }
    const std::optional<QString>& amountError() const { return _amountError; }
    QString productErrorText() const { return _productError.value_or(QString()); }
    QString amountErrorText() const { return _amountError.value_or(QString()); }
    bool busy() const { return _busy; }
    QString addLabel() const { return posGiftCardIssueAddLabel(_count); }
    static QVariantMap texts();
    static int contentWidth() { return 360; }
    // Closed by "Annuleren", after the cards were put on the sale, or by its destruction (which emits
    // `closed` too when it had not closed before).
    bool isClosed() const { return _closed; }

    // The two-way choice: a change of mode forgets the errors, the article and the value.
    Q_INVOKABLE void setArticleSpecific(bool on);
    // An entry of the article list; an id not in the list chooses nothing.
    Q_INVOKABLE void chooseProduct(const QString& productId);
    Q_INVOKABLE void increment();
    Q_INVOKABLE void decrement();
    // The value field changed.
    Q_INVOKABLE void valueEdited();
    // The main button: checks the choice and the value, then hands them over and closes once that is done.
    Q_INVOKABLE void addToSale();
    // "Annuleren"; not while busy.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    void closed();

private:
    QCoro::Task<void> _hand(std::optional<QString> linkedProductId, qint64 quantity, qint64 valueCents);
    void _close();

    QList<PosProductView> _products;
    AddToSale _addToSale;
    PosTextController* _valueController = nullptr;
    bool _articleSpecific = false;
    std::optional<QString> _selectedProductId;
    int _count = 1;
    std::optional<QString> _productError;
    std::optional<QString> _amountError;
    bool _busy = false;
    bool _closed = false;
};

} // namespace venquil
