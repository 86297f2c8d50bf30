/*
 * Builds the touch keyboard's layouts, places their keys and turns key presses into edits of a
 * text field. For drawing, the mode, shift, symbols and extra key choose blocks of rows, placement
 * gives each key a rectangle and theme roles, and keys() turns these into maps for QML. For
 * editing, press() or hardwareKey() leads to a read of the field's text and selection, a plain
 * function computes the next state, and writeTarget() stores it. The model keeps no copy of the
 * text, so an edit starts from what the field holds at that moment.
 */
#include "onscreen_keyboard.h"

#include "pos_hardware_keys.h"
#include "pos_input_dialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethod>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace venquil {

namespace onscreen_keyboard_detail {

const QString kOskIconBackspace = QStringLiteral("\u232B");
const QString kOskIconReturn = QStringLiteral("\u23CE");
const QString kOskIconShift = QStringLiteral("\u21E7");
const QString kOskIconLeft = QStringLiteral("\u276E");
const QString kOskIconRight = QStringLiteral("\u276F");
const QString kOskIconClose = QStringLiteral("\u2715");

// Label and value are the same text, so the key inserts exactly what it shows.
OnscreenKey plain(const QString& text) {
    return OnscreenKey{text, text, 10, OnscreenKeyKind::normal, {}};
}

// The label stays empty for icon keys. The value is a code in braces that press() compares as a
// whole, so a new code needs its own branch there or it would be typed into the field literally.
OnscreenKey special(const QString& value, int flex, OnscreenKeyKind kind, const QString& icon,
                    const QString& label = {}) {
    return OnscreenKey{label, value, flex, kind, icon};
}

OnscreenKey backKey(int flex) {
    return special(QStringLiteral("{back}"), flex, OnscreenKeyKind::modifier, kOskIconBackspace);
}

OnscreenKey enterKey(int flex) {
    return special(QStringLiteral("{enter}"), flex, OnscreenKeyKind::accent, kOskIconReturn);
}

OnscreenKey closeKey(int flex) {
    return special(QStringLiteral("{close}"), flex, OnscreenKeyKind::danger, kOskIconClose);
}

OnscreenKeyRow plainRow(const QStringList& texts, bool upper = false) {
    OnscreenKeyRow row;
    // Upper case goes into the value as well as the label, so press() inserts the capital without
    // looking at the shift state.
    for (const QString& text : texts)
        row << plain(upper ? text.toUpper() : text);
    return row;
}

QStringList chars(const QString& text) {
    QStringList list;
    for (const QChar c : text)
        list << QString(c);
    return list;
}

OnscreenKeyRow bottomRow(bool symbols) {
    // The first key is the way to the other layout, so each layout can be left again. The shares
    // add up to 120, which gives the space bar half of the width left for keys.
    return {symbols
                ? special(QStringLiteral("{abc}"), 16, OnscreenKeyKind::modifier, {}, QStringLiteral("ABC"))
                : special(QStringLiteral("{sym}"), 16, OnscreenKeyKind::modifier, {}, QStringLiteral("&?#")),
            special(QStringLiteral("{space}"), 60, OnscreenKeyKind::modifier, {}, QStringLiteral("spatie")),
            special(QStringLiteral("{left}"), 14, OnscreenKeyKind::modifier, kOskIconLeft),
            special(QStringLiteral("{right}"), 14, OnscreenKeyKind::modifier, kOskIconRight), closeKey(16)};
}

QList<OnscreenKeyRow> letterRows(bool shift) {
    // Digits and the euro sign are built without the shift flag and look the same in both cases.
    // Eleven keys of 10 plus 14 make 124 shares; rows need no common total, because placement
    // divides each row by its own sum.
    OnscreenKeyRow first = plainRow(chars(QStringLiteral("1234567890€")));
    first << backKey(14);
    OnscreenKeyRow third = plainRow(chars(QStringLiteral("asdfghjkl")), shift);
    third << enterKey(16);
    OnscreenKeyRow fourth{special(QStringLiteral("{shift}"), 14, OnscreenKeyKind::modifier, kOskIconShift)};
    fourth << plainRow(chars(QStringLiteral("zxcvbnm")), shift)
           << plainRow({QStringLiteral(","), QStringLiteral(".")});
    return {first, plainRow(chars(QStringLiteral("qwertyuiop")), shift), third, fourth, bottomRow(false)};
}

QList<OnscreenKeyRow> symbolRows() {
    OnscreenKeyRow first = plainRow(chars(QStringLiteral("!@#$%^&*()")));
    first << backKey(14);
    OnscreenKeyRow third = plainRow(chars(QStringLiteral("-_=+€£;:")));
    third << enterKey(16);
    return {first, plainRow(chars(QStringLiteral("1234567890"))), third,
            plainRow(chars(QStringLiteral("/\\|<>{}[]~"))), bottomRow(true)};
}

// The number block beside the letters; its comma is always ",".
QList<OnscreenKeyRow> sideNumberRows() {
    OnscreenKeyRow last = plainRow({QStringLiteral("0"), QStringLiteral(",")});
    last << backKey(10);
    return {plainRow(chars(QStringLiteral("789"))), plainRow(chars(QStringLiteral("456"))),
            plainRow(chars(QStringLiteral("123"))), last};
}

QList<OnscreenKeyRow> numericRows(const QString& extraKey) {
    OnscreenKeyRow first = plainRow(chars(QStringLiteral("789")));
    first << backKey(10);
    OnscreenKeyRow second = plainRow(chars(QStringLiteral("456")));
    second << closeKey(10);
    OnscreenKeyRow third = plainRow(chars(QStringLiteral("123")));
    third << enterKey(10);
    OnscreenKey zero = plain(QStringLiteral("0"));
    // Twice the normal share makes the two keys line up with the four above, gaps included. In a
    // block 418 wide the upper keys get (418 - 18) / 4 = 100 each, so two with their gap span 206;
    // here each key gets (418 - 6) / 2 = 206.
    zero.flex = 20;
    OnscreenKey extra = plain(extraKey);
    extra.flex = 20;
    return {first, second, third, {zero, extra}};
}

// The last part of a key's object name: a special code without its braces, else the value itself.
QString keyNameSuffix(const QString& value) {
    // "{back}" becomes "back", while the symbol keys "{" and "}" fail the test and keep their
    // value as the name.
    if (value.size() > 2 && value.startsWith(QLatin1Char('{')) && value.endsWith(QLatin1Char('}')))
        return value.mid(1, value.size() - 2);
    return value;
}

// The pointers refer to string literals, which live as long as the program, so the struct can be
// returned and copied freely.
struct KeyRoles {
    const char* fill;
    const char* border;
    const char* content;
};

KeyRoles rolesOf(OnscreenKeyKind kind) {
    switch (kind) {
    case OnscreenKeyKind::normal:
        return {"surfaceContainerHigh", "outlineVariant", "onSurface"};
    case OnscreenKeyKind::modifier:
        return {"surfaceContainerHighest", "outlineVariant", "onSurface"};
    case OnscreenKeyKind::accent:
        return {"primary", "primary", "onPrimary"};
    case OnscreenKeyKind::danger:
        return {"dangerContainer", "danger", "onDangerContainer"};
    }
    // Reached just for a value outside the four kinds; it then looks like a normal key.
    return {"surfaceContainerHigh", "outlineVariant", "onSurface"};
}

// Gives -1 for a property that is missing or does not convert to an integer. That matches the
// negative positions by which OnscreenTextState marks an absent selection, so readTarget() can
// test both cases alike.
int propertyInt(const QObject* object, const char* name) {
    const QVariant value = object->property(name);
    bool ok = false;
    const int number = value.toInt(&ok);
    return value.isValid() && ok ? number : -1;
}

// One position left or right inside the text; a character of two UTF-16 units (an emoji) is never split.
int stepOverCharacter(const QString& text, int position, int direction) {
    const int length = int(text.size());
    // `direction` is -1 or 1. With "a", an emoji and "b" the length is 4: stepping left from 3
    // lands on 2, between the two halves of the emoji, and the second step moves on to 1. At
    // either end of the text the clamp keeps the position where it is.
    int next = std::clamp(position + direction, 0, length);
    if (next > 0 && next < length && text[next].isLowSurrogate() && text[next - 1].isHighSurrogate())
        next += direction;
    return next;
}

} // namespace onscreen_keyboard_detail

PosKeyboardMode posKeyboardModeFromName(const QString& name) {
    return name == QLatin1String("numeric") ? PosKeyboardMode::numeric : PosKeyboardMode::text;
}

QList<OnscreenKeyBlock> onscreenKeyboardBlocks(PosKeyboardMode mode, bool shift, bool symbols,
                                               const QString& extraKey) {
    using namespace onscreen_keyboard_detail;
    // Numeric mode ignores shift and symbols. In text mode the letters take four fifths of the
    // shared width, and the differing name prefixes keep the two "7" keys apart as
    // "onscreen-key-7" and "onscreen-numpad-7".
    if (mode == PosKeyboardMode::numeric)
        return {OnscreenKeyBlock{1, QStringLiteral("onscreen-key-"), numericRows(extraKey)}};
    return {OnscreenKeyBlock{4, QStringLiteral("onscreen-key-"), symbols ? symbolRows() : letterRows(shift)},
            OnscreenKeyBlock{1, QStringLiteral("onscreen-numpad-"), sideNumberRows()}};
}

OnscreenTextState onscreenInsert(const OnscreenTextState& state, const QString& inserted) {
    const int length = int(state.text.size());
    int start = state.start;
    int end = state.end;
    // One missing end is enough to drop the selection and work at the end of the text.
    if (start < 0 || end < 0)
        start = end = length;
    start = std::clamp(start, 0, length);
    // `start` is clamped first because it is the lower bound here; std::clamp requires a lower
    // bound no greater than the upper one. Inserting "X" into "abcd" with 1 to 3 selected gives
    // "aXd" and a caret at 2.
    end = std::clamp(end, start, length);
    OnscreenTextState result;
    result.text = state.text.left(start) + inserted + state.text.mid(end);
    result.start = result.end = result.base = start + int(inserted.size());
    return result;
}

std::optional<OnscreenTextState> onscreenBackspace(const OnscreenTextState& state) {
    const int length = int(state.text.size());
    int start = state.start;
    int end = state.end;
    if (start < 0 || end < 0)
        start = end = length;
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    if (start == end) {
        // An empty result, unlike an unchanged state, lets applyRemoval() skip both the write and
        // the report.
        if (start == 0)
            return std::nullopt;
        // Moving `start` back turns the character before the caret into a range, so the removal
        // below serves a selection and a single character alike. An emoji widens the range by two
        // units.
        start = onscreen_keyboard_detail::stepOverCharacter(state.text, start, -1);
    }
    OnscreenTextState result;
    result.text = state.text.left(start) + state.text.mid(end);
    result.start = result.end = result.base = start;
    return result;
}

std::optional<OnscreenTextState> onscreenDeleteForward(const OnscreenTextState& state) {
    const int length = int(state.text.size());
    // With a real selection both delete keys do the same, so the work goes to onscreenBackspace().
    if (state.start >= 0 && state.end >= 0 && state.start != state.end)
        return onscreenBackspace(state);
    // A collapsed caret (the end of the text without one): the character after it goes.
    const int caret = state.start < 0 || state.end < 0 ? length : std::clamp(state.start, 0, length);
    if (caret == length)
        return std::nullopt;
    const int next = onscreen_keyboard_detail::stepOverCharacter(state.text, caret, 1);
    // Steps over the next character and removes backwards from there. In "abc" with the caret at
    // 1, `next` is 2; the removal takes "b" and leaves "ac" with the caret back at 1.
    return onscreenBackspace(OnscreenTextState{state.text, next, next, next});
}

QString onscreenPastedText(const QString& clipboard, bool multiLine) {
    QString text = clipboard;
    // Must come before the loop, which handles each carriage return and line feed separately: a
    // pair left as it is would become two line breaks or two spaces.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString result;
    result.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t'))
            result +=
                multiLine && c != QLatin1Char('\t') ? QChar(QLatin1Char('\n')) : QChar(QLatin1Char(' '));
        else if (c.isPrint())
            result += c;
    }
    return result;
}

OnscreenTextState onscreenMoveCursor(const OnscreenTextState& state, int delta) {
    const int length = int(state.text.size());
    // Starts from the base, not from the moving end. In "abcde" with 1 to 4 selected from the
    // left, a move of 1 collapses the selection to a caret at 2.
    const int base = (state.start < 0 || state.end < 0 || state.base < 0) ? length : state.base;
    int caret = std::clamp(base, 0, length);
    // Goes one character at a time so that a surrogate pair counts as a single step.
    for (int step = 0; step < std::abs(delta); ++step)
        caret = onscreen_keyboard_detail::stepOverCharacter(state.text, caret, delta < 0 ? -1 : 1);
    return OnscreenTextState{state.text, caret, caret, caret};
}

int onscreenKeyFontSize(const OnscreenKey& key) {
    if (!key.icon.isEmpty())
        return 22;
    return key.label.size() < 3 ? 20 : 15;
}

QList<OnscreenKeyPlacement> onscreenKeyboardPlacement(const QList<OnscreenKeyBlock>& blocks, double width,
                                                      double height, bool shift) {
    using namespace onscreen_keyboard_detail;
    QList<OnscreenKeyPlacement> placed;
    if (blocks.isEmpty())
        return placed;
    const double innerWidth = std::max(0.0, width - 2 * kOnscreenKeyboardMargin);
    const double innerHeight = std::max(0.0, height - 2 * kOnscreenKeyboardMargin);
    int flexTotal = 0;
    for (const OnscreenKeyBlock& block : blocks)
        flexTotal += block.flex;
    // The gap between blocks is taken off before sharing. At width 1020 the inside is 1000 and 990
    // remains for text mode: 792 for the letters and 198 for the numbers. The second block then
    // starts at 812 and ends at 1010, exactly at the margin.
    const double blocksWidth =
        std::max(0.0, innerWidth - kOnscreenKeyboardBlockGap * double(blocks.size() - 1));
    double blockX = kOnscreenKeyboardMargin;
    for (const OnscreenKeyBlock& block : blocks) {
        const double blockWidth = flexTotal > 0 ? blocksWidth * block.flex / flexTotal : 0.0;
        const int rowCount = int(block.rows.size());
        // Each block divides the height by its own number of rows, so rows of neighbouring blocks
        // need not line up. At height 300 the inside is 280: five letter rows get (280 - 24) / 5 =
        // 51.2 each, four number rows (280 - 18) / 4 = 65.5.
        const double rowHeight =
            rowCount > 0 ? std::max(0.0, innerHeight - kOnscreenKeyboardKeyGap * (rowCount - 1)) / rowCount
                         : 0.0;
        for (int r = 0; r < rowCount; ++r) {
            const OnscreenKeyRow& row = block.rows[r];
            int rowFlex = 0;
            for (const OnscreenKey& key : row)
                rowFlex += key.flex;
            // The inner max covers an empty row, which would otherwise count -1 gaps. In a block
            // 792 wide the bottom row has 768 left for 120 shares, so the space bar with 60 gets
            // 384.
            const double keysWidth = std::max(
                0.0, blockWidth - kOnscreenKeyboardKeyGap * double(std::max<qsizetype>(0, row.size() - 1)));
            const double y = kOnscreenKeyboardMargin + r * (rowHeight + kOnscreenKeyboardKeyGap);
            double x = blockX;
            for (const OnscreenKey& key : row) {
                const double keyWidth = rowFlex > 0 ? keysWidth * key.flex / rowFlex : 0.0;
                // Just the colour roles follow the shift state; the key stored in the placement
                // keeps its own kind.
                const bool accentShift = shift && key.value == QLatin1String("{shift}");
                const KeyRoles roles = rolesOf(accentShift ? OnscreenKeyKind::accent : key.kind);
                placed << OnscreenKeyPlacement{key,
                                               QRectF(x, y, keyWidth, rowHeight),
                                               block.namePrefix + keyNameSuffix(key.value),
                                               QString::fromLatin1(roles.fill),
                                               QString::fromLatin1(roles.border),
                                               QString::fromLatin1(roles.content),
                                               onscreenKeyFontSize(key)};
                x += keyWidth + kOnscreenKeyboardKeyGap;
            }
        }
        blockX += blockWidth + kOnscreenKeyboardBlockGap;
    }
    return placed;
}

OnscreenKeyboardModel::OnscreenKeyboardModel(QObject* parent) : QObject(parent) {}

void OnscreenKeyboardModel::setTarget(QObject* target) {
    if (_target == target)
        return;
    // The QPointer turns null by itself when the field is destroyed, without targetChanged, so the
    // edit methods test it before they start.
    _target = target;
    Q_EMIT targetChanged();
}

void OnscreenKeyboardModel::setMode(const QString& mode) {
    if (_mode == mode)
        return;
    _mode = mode;
    Q_EMIT layoutChanged();
}

void OnscreenKeyboardModel::setMultiLine(bool multiLine) {
    if (_multiLine == multiLine)
        return;
    _multiLine = multiLine;
    Q_EMIT multiLineChanged();
}

void OnscreenKeyboardModel::setExtraKey(const QString& extraKey) {
    if (_extraKey == extraKey)
        return;
    _extraKey = extraKey;
    Q_EMIT layoutChanged();
}

void OnscreenKeyboardModel::setWidth(double width) {
    // qFuzzyCompare is relative and hardly tolerates any difference next to 0. Adding 1 to both
    // sides makes a tiny change from the initial 0 count as none.
    if (qFuzzyCompare(_width + 1.0, width + 1.0))
        return;
    _width = width;
    Q_EMIT layoutChanged();
}

void OnscreenKeyboardModel::setHeight(double height) {
    if (qFuzzyCompare(_height + 1.0, height + 1.0))
        return;
    _height = height;
    Q_EMIT layoutChanged();
}

QVariantList OnscreenKeyboardModel::keys() const {
    // The whole layout is computed again on each read and nothing is cached. A setter that
    // influences it therefore has to emit layoutChanged, or QML keeps showing the old keys.
    const QList<OnscreenKeyPlacement> placed = onscreenKeyboardPlacement(
        onscreenKeyboardBlocks(posKeyboardModeFromName(_mode), _shift, _symbols, _extraKey), _width, _height,
        _shift);
    QVariantList list;
    list.reserve(placed.size());
    for (const OnscreenKeyPlacement& key : placed) {
        // Whole pixels keep the thin key borders crisp; gaps may differ by a pixel.
        const double left = std::round(key.rect.left());
        const double top = std::round(key.rect.top());
        // The edges are rounded and the size is taken from them, so rounding errors do not add up
        // along a row. A key from 10.4 to 61.6 is drawn from 10 to 62, 52 wide.
        const double right = std::round(key.rect.right());
        const double bottom = std::round(key.rect.bottom());
        list << QVariantMap{{QStringLiteral("objectName"), key.objectName},
                            {QStringLiteral("label"), key.key.label},
                            {QStringLiteral("value"), key.key.value},
                            {QStringLiteral("icon"), key.key.icon},
                            {QStringLiteral("x"), left},
                            {QStringLiteral("y"), top},
                            {QStringLiteral("width"), right - left},
                            {QStringLiteral("height"), bottom - top},
                            {QStringLiteral("fontSize"), key.fontSize},
                            {QStringLiteral("fillRole"), key.fillRole},
                            {QStringLiteral("borderRole"), key.borderRole},
                            {QStringLiteral("contentRole"), key.contentRole}};
    }
    return list;
}

void OnscreenKeyboardModel::press(const QString& value) {
    // Only the full codes are special: the symbol keys "{" and "}" insert themselves.
    if (value == QLatin1String("{back}")) {
        backspace();
    } else if (value == QLatin1String("{enter}")) {
        // In a multi-line box the line break goes through insert(), so it replaces a selection and
        // is reported by edited() like any other text.
        if (_multiLine)
            insert(QStringLiteral("\n"));
        else
            Q_EMIT enterPressed();
    } else if (value == QLatin1String("{close}")) {
        Q_EMIT closePressed();
    } else if (value == QLatin1String("{space}")) {
        // Space goes straight to insert(), so a pending shift survives it and still applies to the
        // next letter.
        insert(QStringLiteral(" "));
    } else if (value == QLatin1String("{shift}")) {
        _shift = !_shift;
        Q_EMIT layoutChanged();
    } else if (value == QLatin1String("{sym}")) {
        // The shift state is left alone, so switching back with "{abc}" before typing shows
        // capitals again if shift was on.
        _symbols = true;
        Q_EMIT layoutChanged();
    } else if (value == QLatin1String("{abc}")) {
        _symbols = false;
        Q_EMIT layoutChanged();
    } else if (value == QLatin1String("{left}")) {
        moveCursor(-1);
    } else if (value == QLatin1String("{right}")) {
        moveCursor(1);
    } else {
        insert(value);
        // One-shot shift: the next character after it is lower case again.
        if (_shift) {
            // Keys of the number block and the symbols use up the shift too, since they arrive in
            // this same branch.
            _shift = false;
            Q_EMIT layoutChanged();
        }
    }
}

bool OnscreenKeyboardModel::hardwareKey(int key, const QString& text, int modifiers) {
    const PosKey typed = posKeyOf(QEvent::KeyPress, key, text, Qt::KeyboardModifiers(modifiers));
    switch (typed.action) {
    case PosKeyAction::character:
        // The physical keyboard has its own shift: the on-screen one stays as it is.
        insert(typed.text);
        return true;
    case PosKeyAction::backspace:
        // Goes through press() so that physical and on-screen keys share one path; for Enter this
        // also brings the multi-line rule along.
        press(QStringLiteral("{back}"));
        return true;
    case PosKeyAction::deleteForward:
        deleteForward();
        return true;
    case PosKeyAction::paste:
        if (const QClipboard* clipboard = QGuiApplication::clipboard()) {
            const QString pasted = onscreenPastedText(clipboard->text(), _multiLine);
            // Inserting an empty text would still delete the selection, so a clipboard without
            // usable text leaves the field untouched. The key counts as used either way.
            if (!pasted.isEmpty())
                insert(pasted);
        }
        return true;
    case PosKeyAction::enter:
        press(QStringLiteral("{enter}"));
        return true;
    case PosKeyAction::escape:
        press(QStringLiteral("{close}"));
        return true;
    case PosKeyAction::none:
        break;
    }
    return false;
}

double OnscreenKeyboardModel::standardHeight(double screenWidth, double screenHeight) {
    return posTextDialogLayout(QSizeF(screenWidth, screenHeight)).padHeight;
}

void OnscreenKeyboardModel::reset() {
    // Nothing is emitted when both are already off, which spares QML a rebuild of all keys.
    if (!_shift && !_symbols)
        return;
    _shift = false;
    _symbols = false;
    Q_EMIT layoutChanged();
}

OnscreenTextState OnscreenKeyboardModel::readTarget() const {
    using namespace onscreen_keyboard_detail;
    OnscreenTextState state;
    // Without a target the state has an empty text and -1 for all positions.
    if (!_target)
        return state;
    state.text = _target->property("text").toString();
    const int start = propertyInt(_target, "selectionStart");
    const int end = propertyInt(_target, "selectionEnd");
    const int cursor = propertyInt(_target, "cursorPosition");
    // If the caret is unknown as well, the positions stay -1 and the edits work at the end of the
    // text.
    if (start < 0 || end < 0) {
        // No selection but a caret: the caret is a collapsed selection.
        if (cursor >= 0)
            state.start = state.end = state.base = cursor;
        return state;
    }
    state.start = std::min(start, end);
    state.end = std::max(start, end);
    if (state.start == state.end)
        state.base = cursor >= 0 ? cursor : state.start;
    else // the caret is the moving end; the selection began at the other one
        state.base = cursor == state.start ? state.end : state.start;
    return state;
}

void OnscreenKeyboardModel::writeTarget(const OnscreenTextState& state) {
    if (!_target)
        return;
    // A half-composed word of an input method would be committed over the new text.
    if (QGuiApplication::focusObject() == _target.data())
        QGuiApplication::inputMethod()->reset();
    // The text goes first because the caret position refers to the new text and may lie beyond the
    // old one. A mere caret move finds the text equal and does not assign it.
    if (_target->property("text").toString() != state.text)
        _target->setProperty("text", state.text);
    _target->setProperty("cursorPosition", state.end);
    // dynamicPropertyNames() lists just properties added to an object at run time. A declared
    // selectionStart, such as the read-only one of TextInput, is therefore not written here.
    if (_target->dynamicPropertyNames().contains("selectionStart")) {
        _target->setProperty("selectionStart", state.start);
        _target->setProperty("selectionEnd", state.end);
    }
}

void OnscreenKeyboardModel::insert(const QString& text) {
    if (!_target)
        return;
    const OnscreenTextState next = onscreenInsert(readTarget(), text);
    writeTarget(next);
    // What the field holds (a length limit of the field may have cut the text).
    Q_EMIT edited(_target->property("text").toString());
}

void OnscreenKeyboardModel::backspace() {
    if (_target)
        applyRemoval(onscreenBackspace(readTarget()));
}

void OnscreenKeyboardModel::deleteForward() {
    if (_target)
        applyRemoval(onscreenDeleteForward(readTarget()));
}

void OnscreenKeyboardModel::applyRemoval(const std::optional<OnscreenTextState>& next) {
    // The callers have already tested the target, so it is not tested again before the text is
    // read back.
    if (!next)
        return;
    writeTarget(*next);
    Q_EMIT edited(_target->property("text").toString());
}

void OnscreenKeyboardModel::moveCursor(int delta) {
    if (!_target)
        return;
    // No edited() follows, because the text stays the same.
    writeTarget(onscreenMoveCursor(readTarget(), delta));
}

} // namespace venquil
