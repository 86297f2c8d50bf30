#pragma once

// The view model of the full receipt sheet: the whole current bill, following the sales state live while
// the sheet is open. What it keeps lives exactly as long as one opening: the width it opened with (below 700
// the narrow form with an action row per line), the key of the expanded line and the number of lines known,
// from which it asks the list to scroll to its end when lines were added.

#include "app/sales/bill/pos_bill_view_model.h"

#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

class PosFullReceiptSheetModel : public PosBillViewModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool narrow READ narrow NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString lineCountText READ lineCountText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString expandedKey READ expandedKeyText NOTIFY changed)
    // One map per bill line: key, mutationLineId, label, quantityCaption (wide form, "" for none),
    // narrowQuantity, totalText, children (captions), expanded, chips (action, label, icon, objectName).
    Q_PROPERTY(QVariantList lines READ lines NOTIFY changed)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY changed)

public:
    explicit PosFullReceiptSheetModel(QObject* parent = nullptr);

    // The sheet opened at this screen width: the narrow or wide form holds until it closes.
    Q_INVOKABLE void begin(double screenWidth);
    // The sheet closed: the expanded line is released.
    Q_INVOKABLE void end();

    bool narrow() const { return _narrow; }
    bool busy() const { return _busy; }
    QString lineCountText() const { return _lineCountText; }
    QString totalText() const { return _totalText; }
    QString expandedKeyText() const { return _expandedKey.value_or(QString()); }
    const QVariantList& lines() const { return _lines; }
    int lineCount() const { return int(_lines.size()); }

    // Narrow-form actions, all ignored while busy. A long press expands a product line's row (or collapses
    // it when it was expanded) and refuses any other line.
    Q_INVOKABLE void longPress(const QString& key);
    Q_INVOKABLE void increment(const QString& key);
    Q_INVOKABLE void decrement(const QString& key);
    Q_INVOKABLE void remove(const QString& key);
    // Runs the chip's quick action with `context` as the dialogs' item; the row collapses once it finished.
    Q_INVOKABLE void quickAction(const QString& action, const QString& key, QObject* context = nullptr);
    // Closes the expanded row.
    void collapse();

Q_SIGNALS:
    void changed();
    // Lines were added: the list should scroll to its end after this frame.
    void scrollToEndRequested();

private:
    void rebuild() override;
    void adjustBy(const QString& key, double delta);
    // Busy state, page and operator checked; the page when the action may run.
    PosShellPageState* actionPage();

    bool _narrow = false;
    std::optional<QString> _expandedKey;
    qsizetype _knownLineCount = 0;
    bool _busy = false;
    QString _lineCountText;
    QString _totalText;
    QVariantList _lines;
};

} // namespace venquil
