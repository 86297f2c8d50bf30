/*
 * Answers one channel call by its method name, without keeping any state: the forwarder is looked
 * at anew on each call, so setting or clearing it changes the next answer.
 */
#include "runner/klantendisplay_relay.h"

namespace venquil::runner {

KlantendisplayChannel::CallResult answerKlantendisplayCall(const QString& method, const QVariant& argument,
                                                           const DisplayForwarder& forwarder) {
    using CallResult = KlantendisplayChannel::CallResult;
    if (method == QLatin1String(KlantendisplayChannel::methodHeeftKlantendisplay)) {
        return CallResult::success(static_cast<bool>(forwarder));
    }
    if (method == QLatin1String(KlantendisplayChannel::methodToon)) {
        // An argument of another type is dropped, not converted to text.
        if (forwarder && argument.typeId() == QMetaType::QString) {
            forwarder(argument.toString());
        }
        return CallResult::success();
    }
    return CallResult::notImplemented();
}

} // namespace venquil::runner
