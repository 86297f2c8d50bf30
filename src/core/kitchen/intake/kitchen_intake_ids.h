#pragma once

#include <QString>

namespace venquil {

// The name-based UUID (version 5, SHA-1) of `name` in the URL namespace, lower case with hyphens: the
// content-derived id of a received kitchen ticket.
QString kitchenNameBasedId(const QString& name);

} // namespace venquil
