#pragma once

// The register's own work under way: an operator's action on this register (a sale's steps, a table). While
// any runs, the LAN server holds the requests it has read, each for a short while at most, so the action's
// steps do not wait on the event loop behind what other devices ask. Lives on the event loop's thread.

#include <QObject>

#include <memory>

namespace venquil {

class ForegroundWork : public QObject {
    Q_OBJECT
public:
    // One piece of work: it runs from its making until the scope goes. An empty scope holds nothing.
    class Scope {
    public:
        Scope() = default;
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        Scope(Scope&& other) noexcept;
        Scope& operator=(Scope&& other) noexcept;
        ~Scope();

    private:
        friend class ForegroundWork;
        explicit Scope(std::shared_ptr<ForegroundWork> work);
        void end();
        std::shared_ptr<ForegroundWork> _work;
    };

    // Work begins on `work` (none: an empty scope).
    static Scope begin(const std::shared_ptr<ForegroundWork>& work);

    bool running() const { return _running > 0; }

Q_SIGNALS:
    // The last piece of work that ran has ended.
    void ended();

private:
    int _running = 0;
};

} // namespace venquil
