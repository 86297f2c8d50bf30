/*
 * Builds the request bytes and end markers for a TouchPoint till and turns the till's answers into
 * numbered groups. An answer is first read as an XML tree; only when that fails is the same
 * trimmed text searched with a regular expression. Both routes feed one collector, which checks
 * each pair and puts the result in number order. Failures travel as an exception with a kind and
 * an optional detail, and a group can also be written to JSON and read back.
 */
#include "core/kitchen/touchpoint/touch_point_data.h"

#include "core/xml/peer_xml.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <limits>
#include <map>
#include <memory>

namespace venquil {

namespace touch_point_data_detail {

// An element of the answer with its attributes, its own direct text and its child elements.
struct XmlNode {
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
    // The nodes live on the heap, so the raw pointers that parseXmlTree keeps to open elements
    // stay valid when this vector grows.
    std::vector<std::unique_ptr<XmlNode>> children;

    // All text inside the element, child elements included.
    QString innerText() const {
        // The element's own text comes first and that of its children after it, which can differ
        // from document order: "a", a child holding "x", then "c" gives "acx".
        QString all = text;
        for (const auto& child : children)
            all += child->innerText();
        return all;
    }
};

// The answer as a tree under an unnamed root, or nothing when it is not well-formed XML. A document
// type declaration counts as not XML: entities from the network are never expanded.
std::unique_ptr<XmlNode> parseXmlTree(const QString& text) {
    auto root = std::make_unique<XmlNode>();
    // The elements not yet closed, innermost last. Starting with the root gives the first element
    // a parent.
    std::vector<XmlNode*> open{root.get()};
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (isRefusedPeerXmlToken(token))
            return nullptr;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            auto node = std::make_unique<XmlNode>();
            node->name = reader.name().toString();
            node->attributes = reader.attributes();
            // Taken before the move below empties node; from then on the tree owns the element.
            XmlNode* raw = node.get();
            open.back()->children.push_back(std::move(node));
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // One run of text can arrive as several tokens, so each piece is appended.
            open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, so the tree may be half built here. It is dropped whole, and
    // the callers search the full text instead.
    if (reader.hasError())
        return nullptr;
    return root;
}

// Walks depth first in document order and also looks inside elements that match. The order matters
// when two pairs share a number, because the collector keeps the later one. The pointers are valid
// only as long as the tree.
void collectElements(const XmlNode& node, const QString& name, std::vector<const XmlNode*>& found) {
    for (const auto& child : node.children) {
        if (child->name == name)
            found.push_back(child.get());
        collectElements(*child, name, found);
    }
}

const XmlNode* firstChild(const XmlNode& node, const QString& name) {
    for (const auto& child : node.children)
        if (child->name == name)
            return child.get();
    return nullptr;
}

// Number and name pairs by number; a later pair with the same number replaces the name.
class GroepVerzamelaar {
public:
    // Takes the pair when the number is a whole number and the name is not blank (both trimmed).
    void neem(const QString& nummer, const QString& naam, bool nummerAlsNaamWeigeren) {
        bool ok = false;
        // Blank text, fractions and values outside the range of int leave ok false.
        const int value = nummer.trimmed().toInt(&ok);
        const QString name = naam.trimmed();
        if (!ok || name.isEmpty())
            return;
        // The name is compared with the plain form of the number: number "07" with name "7" is
        // refused, number "7" with name "07" is kept.
        if (nummerAlsNaamWeigeren && name == QString::number(value))
            return;
        _byNumber[value] = name;
    }
    bool leeg() const { return _byNumber.empty(); }
    std::vector<TouchPointGroep> gesorteerd() const {
        std::vector<TouchPointGroep> groups;
        for (const auto& [nummer, naam] : _byNumber)
            groups.push_back(TouchPointGroep{nummer, naam});
        return groups;
    }

private:
    // A map keeps its keys in ascending order, so gesorteerd needs no sort of its own.
    std::map<int, QString> _byNumber;
};

QByteArray crlf(const QString& line) {
    return (line + QStringLiteral("\r\n")).toUtf8();
}

} // namespace touch_point_data_detail

using namespace touch_point_data_detail;

Json TouchPointGroep::toJson() const {
    return Json{{"nummer", nummer}, {"naam", naam.toStdString()}};
}

std::optional<TouchPointGroep> TouchPointGroep::fromJson(const Json& value) {
    if (!value.is_object())
        return std::nullopt;
    const auto nummer = value.find("nummer");
    const auto naam = value.find("naam");
    if (nummer == value.end() || naam == value.end() || !nummer->is_number_integer() || !naam->is_string())
        return std::nullopt;
    // Read as 64 bits first so that the range check sees the value before it is narrowed:
    // 2147483648 is refused.
    const qint64 number = nummer->get<qint64>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    const QString name = QString::fromStdString(naam->get<std::string>());
    if (name.trimmed().isEmpty())
        return std::nullopt;
    return TouchPointGroep{static_cast<int>(number), name};
}

QString touchPointFoutNaam(TouchPointFout fout) {
    switch (fout) {
    case TouchPointFout::geenVerbinding:
        return QStringLiteral("geenVerbinding");
    case TouchPointFout::socketcodeFout:
        return QStringLiteral("socketcodeFout");
    case TouchPointFout::geenAntwoord:
        return QStringLiteral("geenAntwoord");
    case TouchPointFout::onleesbaar:
        return QStringLiteral("onleesbaar");
    }
    return QStringLiteral("onleesbaar");
}

namespace touch_point_data_detail {
QString exceptionText(TouchPointFout fout, const std::optional<QString>& detail) {
    QString text = QStringLiteral("TouchPointSocketException(") + touchPointFoutNaam(fout);
    if (detail)
        text += QStringLiteral(": ") + *detail;
    return text + QLatin1Char(')');
}
} // namespace touch_point_data_detail

// The base class is initialised before the members, so the what() text is built from detail before
// detail is moved away.
TouchPointSocketException::TouchPointSocketException(TouchPointFout fout, std::optional<QString> detail)
    : std::runtime_error(exceptionText(fout, detail).toStdString()), _fout(fout), _detail(std::move(detail)) {
}

QString TouchPointSocketException::toString() const {
    return exceptionText(_fout, _detail);
}

QString touchPointXmlTekst(const QString& text) {
    QString escaped = text.trimmed();
    // Ampersands go first; otherwise the ones that the next two replacements put in would be
    // escaped again.
    escaped.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    escaped.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return escaped;
}

QByteArray touchPointIdentifyRequest(const QString& socketcode) {
    return crlf(QStringLiteral("<DEVICEINFO><PROTOCOLVERSION>2.2</PROTOCOLVERSION></DEVICEINFO>")) +
           crlf(QStringLiteral("<SETPASSWORD>") + touchPointXmlTekst(socketcode) +
                QStringLiteral("</SETPASSWORD>"));
}

QByteArray touchPointProductgroepRequest() {
    return crlf(QStringLiteral("<GETPRODUCTGROUP Number=\"all\"/>"));
}

QByteArray touchPointKpCategorieRequest() {
    return crlf(QStringLiteral("<GETPROGRAMDATA file=\"47\" />"));
}

const QStringList& touchPointIdentifyEinde() {
    static const QStringList markers{QStringLiteral("</RESPONSE>"), QStringLiteral("</FAILEDERROR>")};
    return markers;
}

const QStringList& touchPointProductgroepEinde() {
    // An empty list can come as one self-closed element, which has no closing tag to wait for.
    static const QStringList markers{QStringLiteral("</PRODUCTGROUPS>"), QStringLiteral("<PRODUCTGROUPS/>"),
                                     QStringLiteral("</FAILEDERROR>")};
    return markers;
}

const QStringList& touchPointKpCategorieEinde() {
    static const QStringList markers{QStringLiteral("</PROGRAMDATA>"), QStringLiteral("<PROGRAMDATA/>"),
                                     QStringLiteral("</FAILEDERROR>")};
    return markers;
}

QString touchPointDecodeer(const QByteArray& bytes) {
    // Stateless makes a multi-byte character that is cut off at the end count as an error instead
    // of being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs in this assignment, so hasError has to be asked after it.
    const QString text = utf8.decode(bytes);
    // Latin-1 has a character for each byte value, so the fallback cannot fail: a lone byte 0xE9
    // becomes "é".
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

std::vector<TouchPointGroep> parseTouchPointGroepen(const QString& answer) {
    const QString text = answer.trimmed();
    GroepVerzamelaar groups;
    // A well-formed answer is final: without a usable group the list is empty and nothing is
    // thrown. A missing attribute reads as empty text, which the collector refuses.
    if (const auto tree = parseXmlTree(text)) {
        std::vector<const XmlNode*> elements;
        collectElements(*tree, QStringLiteral("PRODUCTGROUP"), elements);
        for (const XmlNode* element : elements)
            groups.neem(element->attributes.value(QStringLiteral("number")).toString(),
                        element->attributes.value(QStringLiteral("name")).toString(), false);
        return groups.gesorteerd();
    }
    // This search needs number before name, both in double quotes, and leaves XML entities in the
    // name as they are.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<PRODUCTGROUP\b[^>]*?\bnumber="(\d+)"[^>]*?\bname="([^"]*)")re"));
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        groups.neem(match.captured(1), match.captured(2), false);
    }
    // Also true when there were matches but the collector refused each of them, for instance for a
    // blank name.
    if (groups.leeg())
        throw TouchPointSocketException(TouchPointFout::onleesbaar);
    return groups.gesorteerd();
}

std::vector<TouchPointGroep> parseTouchPointKpCategorieen(const QString& answer) {
    const QString text = answer.trimmed();
    GroepVerzamelaar categories;
    if (const auto tree = parseXmlTree(text)) {
        std::vector<const XmlNode*> elements;
        collectElements(*tree, QStringLiteral("DATA"), elements);
        for (const XmlNode* element : elements) {
            // Only direct children count; an entry that lacks either of the two is skipped.
            const XmlNode* record = firstChild(*element, QStringLiteral("RECORD"));
            const XmlNode* name = firstChild(*element, QStringLiteral("TEXT"));
            if (record && name)
                categories.neem(record->innerText(), name->innerText(), true);
        }
        return categories.gesorteerd();
    }
    // TEXT has to follow RECORD with nothing but white space between them, and a name that
    // contains markup is not matched.
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<RECORD>\s*(\d+)\s*</RECORD>\s*<TEXT>([^<]*)</TEXT>)re"));
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        categories.neem(match.captured(1), match.captured(2), true);
    }
    return categories.gesorteerd();
}

} // namespace venquil
