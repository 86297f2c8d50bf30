#pragma once

// Hands the memory the process freed back to the system (the C library keeps it for later use otherwise):
// after a large part of the process's data was let go at once, such as a kitchen display after a wave of
// bumped tickets. Does nothing where the C library offers no such call.

namespace venquil::platform {

void giveBackFreedMemory();

} // namespace venquil::platform
