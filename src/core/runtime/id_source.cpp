/*
 * Makes random UUID texts of 36 characters, without braces, from one shared source.
 */
#include "core/runtime/id_source.h"

#include <QUuid>

namespace venquil {

QString UuidIdSource::newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

UuidIdSource& UuidIdSource::instance() {
    static UuidIdSource source;
    return source;
}

} // namespace venquil
