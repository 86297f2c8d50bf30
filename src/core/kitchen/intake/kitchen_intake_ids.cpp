#include "core/kitchen/intake/kitchen_intake_ids.h"

#include <QUuid>

namespace venquil {

QString kitchenNameBasedId(const QString& name) {
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    return QUuid::createUuidV5(urlNamespace, name.toUtf8()).toString(QUuid::WithoutBraces);
}

} // namespace venquil
