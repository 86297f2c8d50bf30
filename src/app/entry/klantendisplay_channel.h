#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace venquil {

// The in-process customer-display channel "venquil/klantendisplay". The runner creates one per window:
// - on the main window's channel the sales application calls `heeftKlantendisplay()` / `toon(text)` (or any
//   method through `invoke`); the runner answers through the handler it installs;
// - on the customer-display window's channel the runner calls `sendToDisplay(text)` and the display
//   application receives each text through the signal `toonOntvangen`.
// Texts are copied at every hop; nothing is shared between the two windows' engines. UI thread only.
class KlantendisplayChannel : public QObject {
    Q_OBJECT
public:
    static constexpr const char* channelName = "venquil/klantendisplay";
    static constexpr const char* methodHeeftKlantendisplay = "heeftKlantendisplay";
    static constexpr const char* methodToon = "toon";
    static constexpr const char* methodApparaatModel = "apparaatModel";

    enum class CallStatus {
        Success,        // the handler answered; `value` holds its answer (invalid QVariant = no value)
        NotImplemented, // the handler does not know the method
        MissingHandler, // nothing handles the channel (no host, or the host has closed it)
        Error,          // the handler reported an error; `errorMessage` says which
    };

    struct CallResult {
        CallStatus status = CallStatus::MissingHandler;
        QVariant value;
        QString errorMessage;

        bool ok() const { return status == CallStatus::Success; }
        static CallResult success(QVariant value = {}) { return {CallStatus::Success, std::move(value), {}}; }
        static CallResult notImplemented() { return {CallStatus::NotImplemented, {}, {}}; }
        static CallResult error(QString message) { return {CallStatus::Error, {}, std::move(message)}; }
    };

    // Answers one call: the method name and its argument (invalid QVariant = no argument).
    using Handler = std::function<CallResult(const QString& method, const QVariant& argument)>;

    explicit KlantendisplayChannel(QObject* parent = nullptr);
    ~KlantendisplayChannel() override;

    // Host side: installs (or, with an empty handler, removes) the call handler. While a handler is
    // installed, the sales screen's customer display sender (klantendisplayVerbinding) sends through this
    // channel; removing it, or the channel's end, leaves the sender without a display.
    void setHandler(Handler handler);
    bool hasHandler() const;

    // Application side: calls a method on the host. Without a handler the result is MissingHandler.
    CallResult invoke(const QString& method, const QVariant& argument = {});

    // Application side: true when the host answers that it shows a customer display. Any failure
    // (no handler, not implemented, error, non-boolean answer) counts as false.
    Q_INVOKABLE bool heeftKlantendisplay();
    // Application side: the device's model name; none when the host does not answer it with a text (the
    // desktop runner does not implement the method).
    std::optional<QString> apparaatModel();
    // Application side: hands one message text (the display message's JSON form) to the host.
    // Returns whether the host accepted the call; a host without a display still accepts it.
    Q_INVOKABLE bool toon(const QString& text);

    // Host side, towards the display application: delivers the text later on the event loop (posted, never
    // awaited) as `toonOntvangen`. Texts arrive in the order they were sent.
    void sendToDisplay(const QString& text);

Q_SIGNALS:
    // Display application side: one complete message text, unchanged.
    void toonOntvangen(const QString& text);

private:
    void releaseSalesConnection();

    Handler _handler;
    bool _boundSalesConnection = false;
};

} // namespace venquil
