/*
 * Connects the sales side with the handler a host installs, and passes display texts on as a
 * signal. Installing a handler also fills the process-wide klantendisplayVerbinding with lambdas
 * that lead back here, through invoke() into that handler. The methods they call reduce the
 * CallResult to a plain answer, so a missing handler and a failed call look alike to the caller.
 */
#include "app/entry/klantendisplay_channel.h"

#include "app/customer_display/klantendisplay_zender.h"

#include <QMetaObject>

namespace venquil {

KlantendisplayChannel::KlantendisplayChannel(QObject* parent) : QObject(parent) {}

KlantendisplayChannel::~KlantendisplayChannel() {
    // The bound lambdas capture this object, so they must be gone before it is.
    releaseSalesConnection();
}

void KlantendisplayChannel::setHandler(Handler handler) {
    _handler = std::move(handler);
    if (!_handler) {
        releaseSalesConnection();
        return;
    }
    // A host answers on this channel: the sales screen's display sender reaches the host through it.
    klantendisplayVerbinding() = KlantendisplayVerbinding{[this] { return heeftKlantendisplay(); },
                                                          [this](const QString& text) { return toon(text); },
                                                          [this] { return apparaatModel(); }};
    _boundSalesConnection = true;
}

void KlantendisplayChannel::releaseSalesConnection() {
    // A channel that never installed a handler, such as one used just for sendToDisplay, must not
    // clear the connection another channel made.
    if (!_boundSalesConnection)
        return;
    klantendisplayVerbinding() = KlantendisplayVerbinding{};
    _boundSalesConnection = false;
}

bool KlantendisplayChannel::hasHandler() const {
    return static_cast<bool>(_handler);
}

KlantendisplayChannel::CallResult KlantendisplayChannel::invoke(const QString& method,
                                                                const QVariant& argument) {
    if (!_handler) {
        return {};
    }
    // The handler may replace itself while answering; call a copy.
    const Handler handler = _handler;
    return handler(method, argument);
}

bool KlantendisplayChannel::heeftKlantendisplay() {
    const CallResult result = invoke(QString::fromLatin1(methodHeeftKlantendisplay));
    // The type is checked first because QVariant::toBool would also turn a text such as "no" into
    // true.
    return result.ok() && result.value.typeId() == QMetaType::Bool && result.value.toBool();
}

std::optional<QString> KlantendisplayChannel::apparaatModel() {
    const CallResult result = invoke(QString::fromLatin1(methodApparaatModel));
    if (!result.ok() || result.value.typeId() != QMetaType::QString)
        return std::nullopt;
    return result.value.toString();
}

bool KlantendisplayChannel::toon(const QString& text) {
    return invoke(QString::fromLatin1(methodToon), QVariant(text)).ok();
}

void KlantendisplayChannel::sendToDisplay(const QString& text) {
    // Posted so the sender never runs the display's drawing inside its own call.
    QMetaObject::invokeMethod(
        this, [this, text]() { Q_EMIT toonOntvangen(text); }, Qt::QueuedConnection);
}

} // namespace venquil
