#pragma once

// The chips of PrinterRolePicker ("p1" … "p8") and KdsSchermPicker ("k1" … "k4") for QML: their texts from
// the labels, their selected state, and the chosen keys after a toggle (in the order they were chosen).

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class ArticlePickersQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ArticlePickers)
    QML_SINGLETON

public:
    explicit ArticlePickersQml(QObject* parent = nullptr) : QObject(parent) {}

    // [{key, text, selected}] in key order; `labels` maps a key to its label.
    Q_INVOKABLE QVariantList printerRoleChips(const QVariantMap& labels, const QStringList& chosen) const;
    Q_INVOKABLE QVariantList kdsScreenChips(const QVariantMap& labels, const QStringList& chosen) const;
    Q_INVOKABLE QStringList toggled(const QStringList& chosen, const QString& key, bool selected) const;
};

} // namespace venquil
