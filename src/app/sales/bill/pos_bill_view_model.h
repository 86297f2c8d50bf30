#pragma once

// The common part of the bill views' models: the page they draw, followed through its sales state, its own
// fields and the settings; each change calls rebuild().

#include "app/sales/page/pos_page_watch.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosShellPageState;

class PosBillViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QObject* page READ pageObject WRITE setPage NOTIFY pageChanged)

public:
    explicit PosBillViewModel(QObject* parent = nullptr);

    QObject* pageObject() const;
    void setPage(QObject* page);

Q_SIGNALS:
    void pageChanged();

protected:
    // Recomputes the properties from the page; called on every change of what the model reads.
    virtual void rebuild() {}

    QPointer<PosShellPageState> _page;

private:
    void watchPage();

    PosPageWatch _watch;
    QMetaObject::Connection _sheetLink;
};

} // namespace venquil
