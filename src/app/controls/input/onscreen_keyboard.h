#pragma once

// The touch keyboard of the registers. It edits the text and caret of a text field that its owner shows
// (inserting at the caret, deleting, moving the caret) and tells the owner about Enter, Close and every
// change of the text. The layouts, the edits and the measures are plain functions; the model below applies
// them to the owner's field for OnscreenKeyboard.qml.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace venquil {

enum class PosKeyboardMode {
    text,   // letters or symbols with a number block beside them
    numeric // number block only
};
// "text" or "numeric"; anything else reads as text.
PosKeyboardMode posKeyboardModeFromName(const QString& name);

// The look of a key, from plain to most emphasised.
enum class OnscreenKeyKind { normal, modifier, accent, danger };

// One key: the text shown (empty when it shows an icon), the text inserted or a special code in braces
// ("{back}", "{enter}", "{close}", "{space}", "{shift}", "{sym}", "{abc}", "{left}", "{right}"), its share of
// the row's width and its look.
struct OnscreenKey {
    QString label;
    QString value;
    int flex = 10;
    OnscreenKeyKind kind = OnscreenKeyKind::normal;
    QString icon;

    bool operator==(const OnscreenKey&) const = default;
};
using OnscreenKeyRow = QList<OnscreenKey>;

// A block of key rows with its share of the keyboard's width; `namePrefix` starts its keys' object names.
struct OnscreenKeyBlock {
    int flex = 1;
    QString namePrefix;
    QList<OnscreenKeyRow> rows;
};

// The blocks of a mode, left to right: text mode has the letters (or the symbols) and a number block; numeric
// mode one block with `extraKey` beside 0.
QList<OnscreenKeyBlock> onscreenKeyboardBlocks(PosKeyboardMode mode, bool shift, bool symbols,
                                               const QString& extraKey);

// The edited text with its selection (UTF-16 positions). `start`/`end` are the ordered ends, `base` the end
// where the selection began; negative ends mean there is no selection.
struct OnscreenTextState {
    QString text;
    int start = -1;
    int end = -1;
    int base = -1;

    bool operator==(const OnscreenTextState&) const = default;
};

// Replaces the selection (or, without one, appends) with `inserted`; the caret ends behind it.
OnscreenTextState onscreenInsert(const OnscreenTextState& state, const QString& inserted);
// Removes the selection, or the character before a collapsed caret; none when there is nothing to remove.
std::optional<OnscreenTextState> onscreenBackspace(const OnscreenTextState& state);
// Removes the selection, or the character after a collapsed caret (the Delete key); none when there is
// nothing.
std::optional<OnscreenTextState> onscreenDeleteForward(const OnscreenTextState& state);
// Pasted text as a field takes it: a one-line field gets its line breaks and tabs as spaces, a multi-line box
// keeps its line breaks; other control characters are left out.
QString onscreenPastedText(const QString& clipboard, bool multiLine);
// Collapses the caret at the selection's base (text end without one) moved by `delta`, kept inside the text.
OnscreenTextState onscreenMoveCursor(const OnscreenTextState& state, int delta);

// A key with its place inside a keyboard of a given size and the theme roles it is drawn with.
struct OnscreenKeyPlacement {
    OnscreenKey key;
    QRectF rect;
    QString objectName;
    QString fillRole;
    QString borderRole;
    QString contentRole;
    int fontSize = 0;
};

// The margin inside the keyboard's edges, the gap between the blocks and the gap between keys and rows.
inline constexpr double kOnscreenKeyboardMargin = 10.0;
inline constexpr double kOnscreenKeyboardBlockGap = 10.0;
inline constexpr double kOnscreenKeyboardKeyGap = 6.0;

// Places every key: blocks share the width inside the margin by flex, rows share a block's height equally,
// keys share a row's width by flex. The shift key takes the accent look while `shift` is on.
QList<OnscreenKeyPlacement> onscreenKeyboardPlacement(const QList<OnscreenKeyBlock>& blocks, double width,
                                                      double height, bool shift);
// Icon keys 22, labels of fewer than 3 characters 20, longer labels ("spatie", "ABC", "&?#") 15.
int onscreenKeyFontSize(const OnscreenKey& key);

class OnscreenKeyboardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    // The text field whose text and caret the keys edit (a TextInput, TextField or TextEdit).
    Q_PROPERTY(QObject* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY layoutChanged)
    Q_PROPERTY(QString extraKey READ extraKey WRITE setExtraKey NOTIFY layoutChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY layoutChanged)
    Q_PROPERTY(bool shift READ shift NOTIFY layoutChanged)
    Q_PROPERTY(bool symbols READ symbols NOTIFY layoutChanged)
    // A multi-line box: Enter starts a new line instead of reporting Enter.
    Q_PROPERTY(bool multiLine READ multiLine WRITE setMultiLine NOTIFY multiLineChanged)
    // One map per key: objectName, label, value, icon, x, y, width, height, fontSize, fillRole, borderRole,
    // contentRole.
    Q_PROPERTY(QVariantList keys READ keys NOTIFY layoutChanged)
    Q_PROPERTY(int radius READ radius CONSTANT)
    Q_PROPERTY(double borderWidth READ borderWidth CONSTANT)
    Q_PROPERTY(int inkDuration READ inkDuration CONSTANT)
    Q_PROPERTY(QString shadowColor READ shadowColor CONSTANT)

public:
    explicit OnscreenKeyboardModel(QObject* parent = nullptr);

    QObject* target() const { return _target; }
    void setTarget(QObject* target);
    QString mode() const { return _mode; }
    void setMode(const QString& mode);
    QString extraKey() const { return _extraKey; }
    void setExtraKey(const QString& extraKey);
    double width() const { return _width; }
    void setWidth(double width);
    double height() const { return _height; }
    void setHeight(double height);
    bool shift() const { return _shift; }
    bool symbols() const { return _symbols; }
    bool multiLine() const { return _multiLine; }
    void setMultiLine(bool multiLine);
    QVariantList keys() const;

    int radius() const { return 8; }
    double borderWidth() const { return 1.2; }
    int inkDuration() const { return 200; }
    QString shadowColor() const { return QStringLiteral("#14000000"); }

    // A tap on the key with this value.
    Q_INVOKABLE void press(const QString& value);
    // A key of a physical keyboard that reached the target field (Qt key code, its text and modifiers): typed
    // and pasted text goes in at the caret, Delete removes after it, Backspace, Enter and Escape act as the
    // keys {back}, {enter} and {close}.
    // Answers whether it was used; other keys (caret moves, Tab, shortcuts) stay with the field and the
    // screen.
    Q_INVOKABLE bool hardwareKey(int key, const QString& text, int modifiers);
    // Shift and symbols off, as each time the keyboard is shown.
    Q_INVOKABLE void reset();
    // The height of a text keyboard on a screen of this size: 300, or 360 on a compact screen.
    Q_INVOKABLE static double standardHeight(double screenWidth, double screenHeight);

    // The target's text and selection as the edits see them.
    OnscreenTextState readTarget() const;

Q_SIGNALS:
    void targetChanged();
    void layoutChanged();
    void multiLineChanged();
    void enterPressed();
    void closePressed();
    void edited(const QString& text);

private:
    void insert(const QString& text);
    void backspace();
    void deleteForward();
    // Stores a removal's result and reports the text; nothing when there was nothing to remove.
    void applyRemoval(const std::optional<OnscreenTextState>& next);
    void moveCursor(int delta);
    void writeTarget(const OnscreenTextState& state);

    QPointer<QObject> _target;
    QString _mode = QStringLiteral("text");
    QString _extraKey = QStringLiteral(",");
    double _width = 0.0;
    double _height = 0.0;
    bool _shift = false;
    bool _symbols = false;
    bool _multiLine = false;
};

} // namespace venquil
