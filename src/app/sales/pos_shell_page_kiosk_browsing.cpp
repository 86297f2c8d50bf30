#include "app/sales/pos_shell_page_state.h"

// The kiosk's product browsing and order bar.

namespace venquil {} // namespace venquil
