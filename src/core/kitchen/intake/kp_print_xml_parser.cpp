#include "core/kitchen/intake/kp_print_xml_parser.h"

#include "core/runtime/clock.h"
#include "core/xml/peer_xml.h"

#include <QRegularExpression>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace venquil {

namespace kp_print_xml_detail {

// The document as a flat list of elements in document order: the elements below element i are exactly
// i+1 .. end-1, so nothing is walked recursively, however deep the sender nested its XML.
struct XmlElement {
    QString name;
    QXmlStreamAttributes attributes;
    int parent = -1;
    int end = 0;
    // The texts written while the element was open: texts[textBegin .. textEnd).
    std::size_t textBegin = 0;
    std::size_t textEnd = 0;
};

struct XmlTree {
    std::vector<XmlElement> elements;
    std::vector<std::pair<int, QString>> texts; // (element that holds the text directly, text)

    // Inner text: every text below the element, joined, trimmed; none when empty.
    std::optional<QString> innerText(int element) const {
        QString joined;
        for (std::size_t t = elements[element].textBegin; t < elements[element].textEnd; ++t)
            joined += texts[t].second;
        joined = joined.trimmed();
        if (joined.isEmpty())
            return std::nullopt;
        return joined;
    }
    QString ownText(int element) const {
        QString joined;
        for (std::size_t t = elements[element].textBegin; t < elements[element].textEnd; ++t)
            if (texts[t].first == element)
                joined += texts[t].second;
        return joined.trimmed();
    }
    int child(int parent, const QString& name) const {
        for (int i = parent + 1; i < elements[parent].end; ++i)
            if (elements[i].parent == parent && elements[i].name == name)
                return i;
        return -1;
    }
    // A direct child first, else the first element of that name anywhere below.
    int anywhere(int root, const QString& name) const {
        const int direct = child(root, name);
        if (direct >= 0)
            return direct;
        for (int i = root + 1; i < elements[root].end; ++i)
            if (elements[i].name == name)
                return i;
        return -1;
    }
    std::optional<QString> textOf(int element) const {
        return element >= 0 ? innerText(element) : std::nullopt;
    }
    std::optional<QString> attributeOf(int element, const QString& attribute) const {
        if (element < 0)
            return std::nullopt;
        const QString value = elements[element].attributes.value(attribute).toString().trimmed();
        if (value.isEmpty())
            return std::nullopt;
        return value;
    }
};

XmlTree readTree(const QString& text) {
    XmlTree tree;
    QXmlStreamReader reader(text);
    std::vector<int> open;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (isRefusedPeerXmlToken(token))
            throw KpPrintParseException(QStringLiteral("Ongeldige XML: ") + peerXmlRefusalText());
        switch (token) {
        case QXmlStreamReader::StartElement: {
            XmlElement element;
            element.name = reader.name().toString();
            element.attributes = reader.attributes();
            element.parent = open.empty() ? -1 : open.back();
            element.textBegin = tree.texts.size();
            tree.elements.push_back(std::move(element));
            open.push_back(static_cast<int>(tree.elements.size()) - 1);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                tree.elements[open.back()].end = static_cast<int>(tree.elements.size());
                tree.elements[open.back()].textEnd = tree.texts.size();
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                tree.texts.emplace_back(open.back(), reader.text().toString());
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        throw KpPrintParseException(QStringLiteral("Ongeldige XML: ") + reader.errorString());
    return tree;
}

std::optional<QString> firstOf(const std::optional<QString>& first, const std::optional<QString>& second) {
    return first ? first : second;
}

} // namespace kp_print_xml_detail

using namespace kp_print_xml_detail;

QStringList KpPrintXmlParser::extractDocuments(const QString& text) {
    static const QRegularExpression startPattern(QStringLiteral("<KPPRINT[\\s>]"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression endPattern(QStringLiteral("</KPPRINT\\s*>"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList documents;
    qsizetype position = 0;
    while (position < text.size()) {
        const auto start = startPattern.match(text, position);
        if (!start.hasMatch())
            break;
        const auto end = endPattern.match(text, start.capturedStart());
        if (!end.hasMatch())
            break;
        documents << text.mid(start.capturedStart(), end.capturedEnd() - start.capturedStart());
        position = end.capturedEnd();
    }
    return documents;
}

KpPrintTicket KpPrintXmlParser::parse(const QString& document) {
    return parse(document, SystemClock::instance());
}

KpPrintTicket KpPrintXmlParser::parse(const QString& document, const Clock& clock) {
    const QString trimmed = document.trimmed();
    if (trimmed.isEmpty())
        throw KpPrintParseException(QStringLiteral("Geen root-element gevonden (verwacht <KPPRINT>)"));
    const XmlTree tree = readTree(trimmed);
    if (tree.elements.empty())
        throw KpPrintParseException(QStringLiteral("Geen root-element gevonden (verwacht <KPPRINT>)"));
    constexpr int root = 0;
    const int trailer = tree.child(root, QStringLiteral("TRAILER"));
    const auto inTrailer = [&](const QString& name) {
        return trailer >= 0 ? tree.textOf(tree.child(trailer, name)) : std::nullopt;
    };
    const auto atRoot = [&](const QString& name) { return tree.textOf(tree.child(root, name)); };
    const auto anywhere = [&](const QString& name) { return tree.textOf(tree.anywhere(root, name)); };

    KpPrintTicket ticket;
    ticket.consec = firstOf(atRoot(QStringLiteral("CONSEC")), inTrailer(QStringLiteral("CONSEC")))
                        .value_or(QString::number(clock.nowUtc().toMSecsSinceEpoch()));
    ticket.waiter = firstOf(atRoot(QStringLiteral("WAITER")), inTrailer(QStringLiteral("CLERK")));
    ticket.machine = firstOf(atRoot(QStringLiteral("MACHINE")), inTrailer(QStringLiteral("MACHINE")));
    ticket.table = anywhere(QStringLiteral("TABLE"));
    ticket.check = anywhere(QStringLiteral("CHECK"));
    ticket.collectionPoint = anywhere(QStringLiteral("COLLECTIONPOINTCODE"));
    ticket.currentDate = anywhere(QStringLiteral("CURRENTDATE"));
    if (const auto covers = anywhere(QStringLiteral("COVERS"))) {
        bool ok = false;
        const int value = covers->toInt(&ok);
        if (ok)
            ticket.covers = value;
    }

    for (int i = root + 1; i < tree.elements[root].end; ++i) {
        if (tree.elements[i].parent != root || tree.elements[i].name != QStringLiteral("ITEM"))
            continue;
        KpPrintItem item;
        const int name = tree.child(i, QStringLiteral("NAME"));
        item.name = name >= 0 ? tree.textOf(name).value_or(QString()) : tree.ownText(i);
        item.quantity = 1;
        if (const auto qty = tree.textOf(tree.child(i, QStringLiteral("QTY")))) {
            bool ok = false;
            const double value = qty->toDouble(&ok);
            if (ok && std::isfinite(value))
                item.quantity = value;
        }
        item.record = tree.textOf(tree.child(i, QStringLiteral("RECORD"))).value_or(QString());
        item.parentRecord = tree.textOf(tree.child(i, QStringLiteral("PARENT_PLUREC")));
        item.textMessage = tree.child(i, QStringLiteral("TEXTMESSAGE")) >= 0;
        item.condiment = tree.child(i, QStringLiteral("CONDIMENT")) >= 0;
        item.departmentName = tree.attributeOf(tree.child(i, QStringLiteral("DEPT")), QStringLiteral("name"));
        item.groupName = tree.attributeOf(tree.child(i, QStringLiteral("GROUP")), QStringLiteral("name"));
        item.categoryNumber =
            tree.attributeOf(tree.child(i, QStringLiteral("CAT")), QStringLiteral("number"));
        ticket.items.push_back(std::move(item));
    }
    return ticket;
}

} // namespace venquil
