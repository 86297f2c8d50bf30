#pragma once

// The one step every view model of the sales page takes when QML gives it its page: take the page (once it
// has a session), drop the connections to an earlier page and redraw on what the page shows.

#include <QPointer>

#include <functional>

class QObject;

namespace venquil {

class PosPageWatch;
class PosShellPageState;

// When `candidate` is a page with a session other than `current`: drops `receiver`'s connections to the
// earlier page and its session, stores the page in `current` and has `watch` call `redraw` (in `receiver`'s
// context) on every change of the page's fields, of the session state and of the settings; true then.
// Otherwise nothing and false.
bool posAttachViewModelPage(QObject* receiver, QPointer<PosShellPageState>& current, PosPageWatch& watch,
                            QObject* candidate, const std::function<void()>& redraw);

} // namespace venquil
