#pragma once

// Escape on the sales page's physical keyboard closes what lies on top: the side drawer, or else the sheet or
// panel the page opened (the page decides, see PosShellPageState::closeTopLayerOnEscape). A dialog or an
// entry that takes Escape itself gets it first; an Escape that closed nothing is passed on.

#include "app/sales/page/pos_shell_page_state.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class PosWindowKeyListener;

class PosPageEscapeKey : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // What must be shown for the key to count (the page's frame).
    Q_PROPERTY(QObject* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(venquil::PosShellPageState* page READ page WRITE setPage NOTIFY pageChanged)

public:
    explicit PosPageEscapeKey(QObject* parent = nullptr);

    QObject* item() const;
    void setItem(QObject* item);
    PosShellPageState* page() const { return _page; }
    void setPage(PosShellPageState* page);

Q_SIGNALS:
    void itemChanged();
    void pageChanged();

private:
    PosWindowKeyListener* _listener = nullptr;
    QPointer<PosShellPageState> _page;
};

} // namespace venquil
