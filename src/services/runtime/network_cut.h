#pragma once

// Lets a close end the network waits still under way: a socket wait that watches a cut gives up at once when
// it is cut, and every wait that starts afterwards gives up before it begins. Lives on the event loop's
// thread.

#include <QObject>

class QNetworkAccessManager;

namespace venquil {

// Aborts every request of the manager that has not finished.
void abortUnfinishedReplies(QNetworkAccessManager& network);

class NetworkCut : public QObject {
    Q_OBJECT
public:
    explicit NetworkCut(QObject* parent = nullptr);

    bool isCut() const { return _cut; }
    // Once; later calls do nothing.
    void cut();

Q_SIGNALS:
    void cutNow();

private:
    bool _cut = false;
};

} // namespace venquil
