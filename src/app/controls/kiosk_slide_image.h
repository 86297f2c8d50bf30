#pragma once

// One slide image of the kiosk screensaver, drawn to cover the whole item (cut at the edges, never
// stretched).

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace venquil {

class KioskScreensaverModel;

class KioskSlideImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QObject* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(int slideIndex READ slideIndex WRITE setSlideIndex NOTIFY slideIndexChanged)

public:
    explicit KioskSlideImage(QQuickItem* parent = nullptr);

    QObject* model() const;
    void setModel(QObject* model);
    int slideIndex() const { return _slideIndex; }
    void setSlideIndex(int index);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void modelChanged();
    void slideIndexChanged();

private:
    QPointer<KioskScreensaverModel> _model;
    int _slideIndex = 0;
};

} // namespace venquil
