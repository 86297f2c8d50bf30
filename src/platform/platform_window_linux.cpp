#ifndef _WIN32

#include "platform/platform_window.h"

namespace venquil::platform {

// Started from a terminal, output already goes there; without one there is nothing to attach.
void attachParentConsole() {}

ComApartment::ComApartment() = default;

ComApartment::~ComApartment() = default;

// The window manager draws title bars in the desktop's own theme.
void applyTitleBarTheme(quintptr) {}

// Input methods are chosen per text field by Qt; windows have no separate association.
void disableInputMethodEditor(quintptr) {}

} // namespace venquil::platform

#endif
