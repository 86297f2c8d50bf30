#pragma once

// Product groups and KP (kitchen printer) categories of a TouchPoint till, as its socket interface gives
// them, and the texts of that interface. Kitchen screens sort and colour ticket lines by these lists.

#include "core/json/qt_json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace venquil {

// One product group or one KP category. Stored as {"nummer": integer, "naam": text}.
struct TouchPointGroep {
    int nummer = 0;
    QString naam;

    Json toJson() const;
    // A group only for an object whose "nummer" is an integer and whose "naam" is a text that is not blank
    // (the name is kept as it is).
    static std::optional<TouchPointGroep> fromJson(const Json& value);

    bool operator==(const TouchPointGroep&) const = default;
};

// What one fetch gives: both lists sorted by number.
struct TouchPointGegevens {
    std::vector<TouchPointGroep> productgroepen;
    std::vector<TouchPointGroep> kpCategorieen;
};

enum class TouchPointFout { geenVerbinding, socketcodeFout, geenAntwoord, onleesbaar };

QString touchPointFoutNaam(TouchPointFout fout);

class TouchPointSocketException : public std::runtime_error {
public:
    explicit TouchPointSocketException(TouchPointFout fout, std::optional<QString> detail = std::nullopt);

    TouchPointFout fout() const { return _fout; }
    const std::optional<QString>& detail() const { return _detail; }
    // "TouchPointSocketException(<kind>)" or "TouchPointSocketException(<kind>: <detail>)".
    QString toString() const;

private:
    TouchPointFout _fout;
    std::optional<QString> _detail;
};

// The requests of one fetch and the texts that end their answers.
QByteArray touchPointIdentifyRequest(const QString& socketcode);
QByteArray touchPointProductgroepRequest();
QByteArray touchPointKpCategorieRequest();
const QStringList& touchPointIdentifyEinde();
const QStringList& touchPointProductgroepEinde();
const QStringList& touchPointKpCategorieEinde();

// The socket code trimmed, with &, < and > escaped for XML.
QString touchPointXmlTekst(const QString& text);
// UTF-8 when the bytes are valid UTF-8, else Latin-1.
QString touchPointDecodeer(const QByteArray& bytes);

// Every PRODUCTGROUP element (attributes number and name). Text that is not XML is searched for the
// elements instead; when that finds no usable group it throws `onleesbaar`.
std::vector<TouchPointGroep> parseTouchPointGroepen(const QString& answer);
// Every DATA element (child elements RECORD and TEXT); a name that is just the number is the till's
// placeholder and is dropped. Text that is not XML is searched instead; nothing found is an empty list.
std::vector<TouchPointGroep> parseTouchPointKpCategorieen(const QString& answer);

} // namespace venquil
