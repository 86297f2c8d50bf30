#pragma once

// Reading XML that arrives from other machines (a till, a card terminal). It is read without any DTD: a
// document that declares one (and with it entities), or that refers to an entity, is refused as soon as the
// reader reaches it, so nothing is ever expanded or fetched and a message costs no more than its own bytes.

#include <QString>
#include <QXmlStreamReader>

namespace venquil {

// True for the tokens that end the reading of peer XML: a document type declaration and an entity reference.
inline bool isRefusedPeerXmlToken(QXmlStreamReader::TokenType token) {
    return token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference;
}

// Why such a document is refused.
inline QString peerXmlRefusalText() {
    return QStringLiteral("DTD en entiteiten worden niet geaccepteerd");
}

} // namespace venquil
