#pragma once

// Which done sections of the ticket cards the kitchen has opened again. A section is known by its key
// (order id, "|" and "gang|<n>" or "groep|<category>"), so the flag stays with the same section of the same
// ticket across redraws. One instance serves every card of a grid; a card without one keeps its own.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class KdsCardSectionState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Raised at every change, so bindings that read isCollapsed re-evaluate.
    Q_PROPERTY(int version READ version NOTIFY changed)
    // Whether any section was opened again (only then is there anything to forget).
    Q_PROPERTY(bool anyOpen READ anyOpen NOTIFY changed)

public:
    explicit KdsCardSectionState(QObject* parent = nullptr);

    int version() const { return _version; }
    bool anyOpen() const { return !_open.isEmpty(); }
    Q_INVOKABLE bool isOpen(const QString& key) const { return _open.contains(key); }
    // A done (collapsible) section shows only its head until it is opened.
    Q_INVOKABLE bool isCollapsed(const QString& key, bool collapsible) const;
    // A tap on the head of a collapsible section opens or closes it.
    Q_INVOKABLE void toggle(const QString& key);
    // After each new view of a card: a section that is not collapsible forgets that it was opened, so once
    // it is done again it starts collapsed. `sections` is the view's "sections" list.
    Q_INVOKABLE void sync(const QVariantList& sections);
    // Forgets the sections of every order not in the list (the orders on screen).
    Q_INVOKABLE void retainOrders(const QStringList& orderIds);

Q_SIGNALS:
    void changed();

private:
    QSet<QString> _open;
    int _version = 0;
};

} // namespace venquil
