#pragma once

// The one on-screen numeric keypad of the registers: four rows of three keys that report each tap as a short
// text ("0"-"9", "CLEAR", "BACKSPACE", "X") to the owner, who keeps the entered text. The keypad fits its
// measures to the height it is given and to the screen's scale factor.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>

namespace venquil {

enum class PosKeypadSize { compact, regular, large };

// "compact", "regular", "large"; any other text reads as regular.
PosKeypadSize posKeypadSizeFromName(const QString& name);

// The screen's scale factor: screen width / 1366, clamped to 1.0..1.5.
double posMaatSchaal(double screenWidth);

// The measures of one keypad, in logical pixels.
struct PosNumericKeypadConfig {
    double keyHeight = 0;
    double gap = 0;
    double cornerRadius = 0;
    double digitFontSize = 0;
    double labelFontSize = 0;

    static PosNumericKeypadConfig base(PosKeypadSize size);
    // The measures for `size` in `maxHeight` (infinite or not above 0: unbounded) at the screen's scale: the
    // scaled measures when they fit, else the unscaled ones, shrunk when even those need more than maxHeight.
    static PosNumericKeypadConfig fitMaxHeight(PosKeypadSize size, double maxHeight, double scale);

    // All five measures times `scale`, unchanged when the scale is within 0.01 of 1.0.
    PosNumericKeypadConfig schaal(double scale) const;
    // Four rows and the three gaps between them.
    double neededHeight() const { return 4 * keyHeight + 3 * gap; }
    // "CLEAR" and "BACKSPACE" (any case) are drawn at the label size, every other label at the digit size.
    double fontSizeFor(const QString& label) const;

    bool operator==(const PosNumericKeypadConfig&) const = default;
};

enum class PosNumericKeyKind { neutral, clear, multiply };

struct PosNumericKey {
    QString label;
    QString value;     // reported to the owner
    QString keySuffix; // the key's identifier is keyPrefix + "-" + keySuffix
    PosNumericKeyKind kind = PosNumericKeyKind::neutral;

    bool operator==(const PosNumericKey&) const = default;
};

struct PosNumericKeypadOptions {
    QString clearLabel;
    bool showMultiplyKey = false;
    bool neutralMultiplyKey = false;
    bool telephoneOrder = false;
};

// The four rows, top to bottom: three digit rows (7 8 9 first, or 1 2 3 in telephone order), then clear, 0
// and backspace (or the multiply key).
std::array<std::array<PosNumericKey, 3>, 4> posNumericKeypadRows(const PosNumericKeypadOptions& options);

// What the keypad's QML binds to: the settings of its owner in, the measures and the keys out. Each key is a
// map with "label", "value", "objectName", "kind", "bold", "fontSize", "fill", "border" and "text" (the last
// three are names of the theme's colour roles).
class PosNumericKeypadModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString size READ size WRITE setSize NOTIFY settingsChanged)
    Q_PROPERTY(QString clearLabel READ clearLabel WRITE setClearLabel NOTIFY settingsChanged)
    Q_PROPERTY(QString keyPrefix READ keyPrefix WRITE setKeyPrefix NOTIFY settingsChanged)
    Q_PROPERTY(bool showMultiplyKey READ showMultiplyKey WRITE setShowMultiplyKey NOTIFY settingsChanged)
    Q_PROPERTY(
        bool neutralMultiplyKey READ neutralMultiplyKey WRITE setNeutralMultiplyKey NOTIFY settingsChanged)
    Q_PROPERTY(bool telephoneOrder READ telephoneOrder WRITE setTelephoneOrder NOTIFY settingsChanged)
    Q_PROPERTY(double maxHeight READ maxHeight WRITE setMaxHeight NOTIFY settingsChanged)
    Q_PROPERTY(double screenWidth READ screenWidth WRITE setScreenWidth NOTIFY settingsChanged)

    Q_PROPERTY(double keyHeight READ keyHeight NOTIFY settingsChanged)
    Q_PROPERTY(double gap READ gap NOTIFY settingsChanged)
    Q_PROPERTY(double cornerRadius READ cornerRadius NOTIFY settingsChanged)
    Q_PROPERTY(double digitFontSize READ digitFontSize NOTIFY settingsChanged)
    Q_PROPERTY(double labelFontSize READ labelFontSize NOTIFY settingsChanged)
    Q_PROPERTY(double neededHeight READ neededHeight NOTIFY settingsChanged)
    // The height the keypad takes when nothing bounds it.
    Q_PROPERTY(double naturalHeight READ naturalHeight NOTIFY naturalHeightChanged)
    // The least height the keys shrink to; given less, they run out of the keypad.
    Q_PROPERTY(double minimumHeight READ minimumHeight NOTIFY naturalHeightChanged)
    // The clear key's icon and the space between icon and label.
    Q_PROPERTY(double clearIconSize READ clearIconSize NOTIFY settingsChanged)
    Q_PROPERTY(double clearIconSpacing READ clearIconSpacing NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY settingsChanged)

public:
    explicit PosNumericKeypadModel(QObject* parent = nullptr);

    QString size() const { return _size; }
    void setSize(const QString& size);
    QString clearLabel() const { return _options.clearLabel; }
    void setClearLabel(const QString& label);
    QString keyPrefix() const { return _keyPrefix; }
    void setKeyPrefix(const QString& prefix);
    bool showMultiplyKey() const { return _options.showMultiplyKey; }
    void setShowMultiplyKey(bool on);
    bool neutralMultiplyKey() const { return _options.neutralMultiplyKey; }
    void setNeutralMultiplyKey(bool on);
    bool telephoneOrder() const { return _options.telephoneOrder; }
    void setTelephoneOrder(bool on);
    double maxHeight() const { return _maxHeight; }
    void setMaxHeight(double height);
    double screenWidth() const { return _screenWidth; }
    void setScreenWidth(double width);

    const PosNumericKeypadConfig& config() const { return _config; }
    double keyHeight() const { return _config.keyHeight; }
    double gap() const { return _config.gap; }
    double cornerRadius() const { return _config.cornerRadius; }
    double digitFontSize() const { return _config.digitFontSize; }
    double labelFontSize() const { return _config.labelFontSize; }
    double neededHeight() const { return _config.neededHeight(); }
    double naturalHeight() const;
    double minimumHeight() const;
    double clearIconSize() const { return _config.labelFontSize + 4; }
    double clearIconSpacing() const;
    QVariantList rows() const;

Q_SIGNALS:
    void settingsChanged();
    // Only with the size or the screen width: the natural height never follows the given height.
    void naturalHeightChanged();

private:
    void refit();

    QString _size = QStringLiteral("regular");
    QString _keyPrefix;
    PosNumericKeypadOptions _options;
    double _maxHeight = 0;
    double _screenWidth = 1366;
    PosNumericKeypadConfig _config;
};

} // namespace venquil
