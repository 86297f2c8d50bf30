/*
 * Lets QML ask for the layout mode by its name.
 */
#include "app/sales/pos_layout_qml.h"

#include "app/sales/pos_layout.h"

namespace venquil {

QString PosLayoutQml::resolve(double width, double height) const {
    return valueName(PosLayoutResolver::resolve(width, height));
}

} // namespace venquil
