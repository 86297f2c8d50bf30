#pragma once

#include "app/entry/klantendisplay_channel.h"

#include <functional>

namespace venquil::runner {

// Passes one message text on to the customer-display window; empty when there is no display.
using DisplayForwarder = std::function<void(const QString& text)>;

// The main window's answer to a call of the sales application on its customer-display channel:
// "heeftKlantendisplay" → true exactly when a forwarder is set; "toon" with a text → forwarded unchanged
// when a forwarder is set, and success in every case; anything else → not implemented.
KlantendisplayChannel::CallResult answerKlantendisplayCall(const QString& method, const QVariant& argument,
                                                           const DisplayForwarder& forwarder);

} // namespace venquil::runner
