#pragma once

// The QR code of a payment link: the module matrix of a text (automatic version, error correction level L,
// byte mode of its UTF-8), how it is drawn (black modules on white with a quiet zone of four modules), and
// `PosQrCode`, the QML item that draws the code of its `text` scaled to its size.

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QPainter;
class QRectF;

namespace venquil {

// A square of `size` × `size` modules, row by row; size 0 when there is no code.
struct PosQrModules {
    int size = 0;
    std::vector<bool> dark;

    bool isEmpty() const { return size <= 0; }
    bool isDark(int x, int y) const { return dark[std::size_t(y) * std::size_t(size) + std::size_t(x)]; }
};

// The light border a scanner needs around the code, in modules.
inline constexpr int kPosQrQuietZoneModules = 4;

// The code of the text; empty for an empty text or when it cannot be encoded (too long for any version).
PosQrModules posQrModules(const QString& text);

// Fills `area` white and draws the code centred in it with its quiet zone, as large as fits. Modules take a
// whole number of device pixels whenever the area holds at least one per module, so the edges stay sharp.
void paintPosQrCode(QPainter& painter, const PosQrModules& modules, const QRectF& area);

class PosQrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // Whether the text gave a code; false (nothing drawn) for an empty or unencodable text.
    Q_PROPERTY(bool encoded READ encoded NOTIFY encodedChanged)

public:
    explicit PosQrCode(QQuickItem* parent = nullptr);

    QString text() const { return _text; }
    void setText(const QString& text);
    bool encoded() const { return !_modules.isEmpty(); }

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void textChanged();
    void encodedChanged();

private:
    QString _text;
    PosQrModules _modules;
};

} // namespace venquil
