#pragma once

// The view model of the compact layout's bill strip and table band: the last two bill lines with the total
// and its label, and the table's label with the "Bewaar" button while the state is not busy. Nothing is kept:
// every property is recomputed from the page's sales state.

#include "app/sales/bill/pos_bill_view_model.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosCompactBillModel : public PosBillViewModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)
    // The last two bill lines, oldest first: text, totalText.
    Q_PROPERTY(QVariantList lastLines READ lastLines NOTIFY changed)
    Q_PROPERTY(QString summaryLabel READ summaryLabel NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool isTableOrder READ isTableOrder NOTIFY changed)
    Q_PROPERTY(QString tableBarText READ tableBarText NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    explicit PosCompactBillModel(QObject* parent = nullptr);

    bool isEmpty() const { return _lastLines.isEmpty(); }
    const QVariantList& lastLines() const { return _lastLines; }
    QString summaryLabel() const { return _summaryLabel; }
    QString totalText() const { return _totalText; }
    bool isTableOrder() const { return _isTableOrder; }
    QString tableBarText() const { return _tableBarText; }
    bool canSave() const { return _canSave; }

    // The strip's tap: the full receipt sheet, not while the bill is empty.
    Q_INVOKABLE void openReceipt();
    // "Bewaar": the pager number where the page needs one, then the table order is put aside.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void changed();

private:
    void rebuild() override;

    QVariantList _lastLines;
    QString _summaryLabel;
    QString _totalText;
    bool _isTableOrder = false;
    QString _tableBarText;
    bool _canSave = false;
};

} // namespace venquil
