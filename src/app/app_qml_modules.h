#pragma once

namespace venquil {

// Makes the app's QML modules (Venquil.Theme, Venquil.Boot, …) available to every QML engine of the
// process. Call once before loading a screen; the program entry's callers (runner, tests) do.
void registerAppQmlModules();

} // namespace venquil
