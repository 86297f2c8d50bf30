#pragma once

namespace venquil::runner {

// The whole program: reads the options, makes sure no other copy runs on the same register data, opens the
// main window and (with a second monitor, not windowed) the customer-display window, and runs the event
// loop until the main window is closed. Exit code 0 after a normal end and after the other-copy warning,
// 1 when the main window cannot be opened.
int runVenquil(int argc, char** argv);

} // namespace venquil::runner
