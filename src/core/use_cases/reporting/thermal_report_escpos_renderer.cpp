/*
 * Turns a stored report document into ESC/POS bytes for a thermal printer. The document's JSON
 * must hold a non-empty plainText, which is printed line by line; the optional "structured" part
 * only supplies the paper width and logo paths. Styles are switched on and off around each title
 * or logo, so an ordinary line always starts from left-aligned normal text. The transport decides
 * the encoding, and the code page command and the encoder have to match.
 */
#include "core/use_cases/reporting/thermal_report_escpos_renderer.h"

#include "core/json/qt_json.h"
#include "core/printing/escpos_raster.h"
#include "core/printing/print_document_types.h"
#include "core/printing/thermal_text.h"
#include "core/use_cases/reporting/pos_report_plain_text.h"

#include "core/printing/print_targets.h"

namespace venquil {

namespace thermal_report_escpos_detail {

// Code page 858, bytes 0x80 to 0xFF (code page 850 with the euro sign at 0xD5).
constexpr char16_t kCp858[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x20AC, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// Returns a pointer into the given object, valid only while that object lives. A missing key and a
// value that is not an object both give null, so lookups can be chained without exceptions.
const Json* keyOf(const Json& object, const char* key) {
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// The report payload carried in "structured"; an empty object when there is none.
const Json& reportPayloadOf(const Json& document) {
    // Static because the function returns a reference: a local empty object would be gone before
    // the caller could read it.
    static const Json empty = Json::object();
    const Json* structured = keyOf(document, "structured");
    return structured && structured->is_object() ? *structured : empty;
}

int rasterWidthOf(const Json& report) {
    const Json* format = keyOf(report, "format");
    const Json* width = format ? keyOf(*format, "paperWidthMm") : nullptr;
    if (width && width->is_number_integer()) {
        const qint64 mm = width->get<qint64>();
        // Paper of 58 mm gives 384 dots. A width of 80 or more, zero, a negative number, a
        // fraction or no width at all falls through to 512.
        if (mm >= 1 && mm <= 79)
            return 384;
    }
    return 512;
}

std::optional<QByteArray> logoOf(const Json& report, const char* section, int width) {
    const Json* part = keyOf(report, section);
    const Json* path = part ? keyOf(*part, "logoPath") : nullptr;
    // A missing section, a path that is not text and a blank path all mean that the report has no
    // logo; none of them is an error.
    if (!path || !path->is_string() || path->get<QString>().trimmed().isEmpty())
        return std::nullopt;
    return buildEscPosRasterFromImageFile(path->get<QString>(), width);
}

} // namespace thermal_report_escpos_detail

using namespace thermal_report_escpos_detail;

// Bytes below 0x80 are their own code point; for the rest the table starts at 0x80, so 0xD5 reads
// entry 85, the euro sign.
char32_t cp858CodePoint(unsigned char byte) {
    return byte < 0x80 ? byte : kCp858[byte - 0x80];
}

QByteArray encodeCp858(const QString& text) {
    QByteArray bytes;
    for (const char32_t cp : text.toUcs4()) {
        if (cp >= 32 && cp <= 126) {
            bytes.append(static_cast<char>(cp));
            continue;
        }
        // Zero stands for "nothing found yet". That works because bytes from the table start at
        // 0x80 and can never be zero.
        char found = 0;
        // The euro sign, U+20AC, matches at index 85 and becomes 0x80 + 85 = 0xD5.
        if (cp > 127)
            for (int i = 0; i < 128 && !found; ++i)
                if (kCp858[i] == cp)
                    found = static_cast<char>(0x80 + i);
        if (!found && cp > 127) {
            const QByteArray plain = thermalTextBytes(QString::fromUcs4(&cp, 1));
            // Only a replacement of exactly one byte is taken, so one character never widens into
            // several and columns keep their alignment.
            if (plain.size() == 1)
                found = plain[0];
        }
        // Control characters end up here too: a newline passed in would print as "?", so text has
        // to be split into lines before encoding.
        bytes.append(found ? found : '?');
    }
    return bytes;
}

bool ThermalReportEscPosRenderer::canRenderType(const QString& documentType) const {
    return documentType == PrintDocumentTypes::xReport() || documentType == PrintDocumentTypes::zReport() ||
           documentType == PrintDocumentTypes::posReport();
}

int ThermalReportEscPosRenderer::_rasterWidthDots(const QString& payloadJson) {
    const Json document = Json::parse(payloadJson.toStdString(), nullptr, false);
    return document.is_discarded() ? 512 : rasterWidthOf(reportPayloadOf(document));
}

PrintRenderPayload ThermalReportEscPosRenderer::render(const PrintDocumentEntry& document,
                                                       PrintTransport transport) const {
    // The last argument turns parse exceptions off; broken JSON comes back as a discarded value
    // and is reported below as a print error.
    const Json payload = Json::parse(document.payloadJson.toStdString(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        throw PrintStateError(
            QString::fromUtf8("print.invalid_payload: thermal report payload must be an object."));
    const Json* plain = keyOf(payload, "plainText");
    if (!plain || !plain->is_string() || plain->get<std::string>().empty())
        throw PrintStateError(
            QString::fromUtf8("print.invalid_payload: thermal report requires non-empty plainText."));
    const Json& report = reportPayloadOf(payload);
    const int width = rasterWidthOf(report);
    const bool builtIn = transport == PrintTransport::sunmiInternal;
    // The built-in printer gets no code page command further down, so its text must not contain
    // code page 858 bytes.
    auto encode = [builtIn](const QString& text) {
        return builtIn ? thermalTextBytes(text) : encodeCp858(text);
    };

    // ESC @ resets the printer, clearing styles left by an earlier job. It comes first, since it
    // would also undo the code page choice that follows.
    QByteArray out("\x1b\x40", 2);
    if (!builtIn)
        out.append("\x1b\x74\x13", 3);
    if (const auto logo = logoOf(report, "header", width)) {
        out.append("\x1b\x61\x01", 3);
        out.append(*logo);
        // Back to left alignment, then a line feed. The explicit length is needed because the
        // sequence contains a zero byte, at which a plain C string would end.
        out.append("\x1b\x61\x00\x0a", 4);
    }
    const QString& marker = PosReportPlainTextBuilder::emphasisMarker();
    // Empty pieces are kept, so blank lines in the report stay blank lines on paper.
    for (const QString& piece : plain->get<QString>().split(QLatin1Char('\n'))) {
        if (piece.startsWith(marker)) {
            // Centres, then sets double width and height, then bold; the nine bytes after the text
            // undo all three.
            out.append("\x1b\x61\x01\x1d\x21\x11\x1b\x45\x01", 9);
            // The marker is cut off so it does not print, and outer spaces go because they would
            // shift the centred title.
            out.append(encode(piece.mid(marker.size()).trimmed()));
            out.append("\x1b\x45\x00\x1d\x21\x00\x1b\x61\x00", 9);
        } else {
            out.append(encode(piece));
        }
        out.append('\n');
    }
    if (const auto logo = logoOf(report, "footer", width)) {
        out.append("\x0a\x1b\x61\x01", 4);
        out.append(*logo);
        out.append("\x1b\x61\x00", 3);
    }
    // GS V with function B feeds the paper a little further and then cuts, so the last lines clear
    // the blade.
    out.append("\x1d\x56\x42\x10", 4);
    return {out, QString::fromLatin1(kEscPosContentType)};
}

} // namespace venquil
