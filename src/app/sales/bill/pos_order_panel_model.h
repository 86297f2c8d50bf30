#pragma once

// The view model of the bill panel beside the product grid: the context header (loose sale or table, the
// table's bills, the customer and open invoices), the error message, the consolidated bill lines with their
// child captions, selection and quick-action chips, the "Totaal" and "Invoer" cards and the two mode badges.
// It keeps nothing of its own: every property is recomputed from the page's sales state, the page's open
// action row and the signed-in user's permissions; every action goes to one page operation.

#include "app/sales/bill/pos_bill_view_model.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosOrderPanelModel : public PosBillViewModel {
    Q_OBJECT
    QML_ELEMENT

    // The sales session controller, for the service-mode selector and the allergen indicator.
    Q_PROPERTY(QObject* controller READ controllerObject NOTIFY pageChanged)
    Q_PROPERTY(bool isTableOrder READ isTableOrder NOTIFY changed)
    Q_PROPERTY(QString contextTitle READ contextTitle NOTIFY changed)
    Q_PROPERTY(QString billsText READ billsText NOTIFY changed)
    Q_PROPERTY(QString customerName READ customerName NOTIFY changed)
    Q_PROPERTY(QString openItemsText READ openItemsText NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString artikelenText READ artikelenText NOTIFY changed)
    Q_PROPERTY(QString invoerText READ invoerText NOTIFY changed)
    Q_PROPERTY(bool multiplyMode READ multiplyMode NOTIFY changed)
    Q_PROPERTY(bool pendingReturn READ pendingReturn NOTIFY changed)
    // One map per bill line: key, mutationLineId, label, aantalText, totalText, unitPriceText, children
    // (captions), selected, actionsOpen, chips (action, label, icon, objectName).
    Q_PROPERTY(QVariantList lines READ lines NOTIFY linesChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY linesChanged)

public:
    explicit PosOrderPanelModel(QObject* parent = nullptr);

    QObject* controllerObject() const;

    bool isTableOrder() const { return _values.value(QStringLiteral("isTableOrder")).toBool(); }
    QString contextTitle() const { return text(QStringLiteral("contextTitle")); }
    QString billsText() const { return text(QStringLiteral("billsText")); }
    QString customerName() const { return text(QStringLiteral("customerName")); }
    QString openItemsText() const { return text(QStringLiteral("openItemsText")); }
    QString errorText() const { return text(QStringLiteral("errorText")); }
    bool busy() const { return _values.value(QStringLiteral("busy")).toBool(); }
    QString totalText() const { return text(QStringLiteral("totalText")); }
    QString artikelenText() const { return text(QStringLiteral("artikelenText")); }
    QString invoerText() const { return text(QStringLiteral("invoerText")); }
    bool multiplyMode() const { return _values.value(QStringLiteral("multiplyMode")).toBool(); }
    bool pendingReturn() const { return _values.value(QStringLiteral("pendingReturn")).toBool(); }
    const QVariantList& lines() const { return _lines; }
    int lineCount() const { return int(_lines.size()); }

    // The keypad's height for the panel's available height.
    Q_INVOKABLE double keypadHeight(double availableHeight) const;

    // Line actions; the long press and the line buttons do nothing while the state is busy.
    Q_INVOKABLE void selectLine(const QString& mutationLineId);
    Q_INVOKABLE void toggleLineActions(const QString& key);
    Q_INVOKABLE void quickAction(const QString& action, const QString& key);
    Q_INVOKABLE void increment(const QString& key);
    Q_INVOKABLE void decrement(const QString& key);
    Q_INVOKABLE void remove(const QString& key);
    // The header's table buttons and the link to the other bills.
    Q_INVOKABLE void tableNote();
    Q_INVOKABLE void moveTable();
    Q_INVOKABLE void newBill();
    Q_INVOKABLE void switchBill();

Q_SIGNALS:
    void changed();
    void linesChanged();

private:
    QString text(const QString& name) const { return _values.value(name).toString(); }
    void rebuild() override;

    QVariantMap _values;
    QVariantList _lines;
};

} // namespace venquil
