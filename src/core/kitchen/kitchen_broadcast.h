#pragma once

// A small broadcast stream for the kitchen: listeners receive only what is published after they
// subscribed; nothing is buffered, and nothing is published once the stream is closed. Not thread-safe:
// it belongs to the thread that publishes (the event loop); the services layer turns it into signals.

#include <functional>
#include <map>

namespace venquil {

// The listening side of a stream.
template <typename T> class KitchenStream {
public:
    using Listener = std::function<void(const T&)>;

    virtual ~KitchenStream() = default;

    // Returns a token for cancel().
    int listen(Listener listener) {
        if (_closed)
            return 0;
        const int token = _nextToken++;
        _listeners.emplace(token, std::move(listener));
        return token;
    }
    void cancel(int token) { _listeners.erase(token); }
    bool isClosed() const { return _closed; }
    std::size_t listenerCount() const { return _listeners.size(); }

protected:
    std::map<int, Listener> _listeners;
    bool _closed = false;

private:
    int _nextToken = 1;
};

// The publishing side.
template <typename T> class KitchenBroadcast : public KitchenStream<T> {
public:
    void publish(const T& value) {
        if (this->_closed)
            return;
        // A copy, so that a listener may subscribe or cancel while it is told.
        const auto listeners = this->_listeners;
        for (const auto& [token, listener] : listeners)
            listener(value);
    }
    void close() {
        this->_closed = true;
        this->_listeners.clear();
    }
};

} // namespace venquil
