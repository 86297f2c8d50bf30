#pragma once

// What the allergen icons, icon rows and the allergen picker show: the face of one icon, the codes of a row,
// the chips of the picker and the set a chip toggle gives. Reached from QML through the singleton
// `AllergenViews`.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace venquil {

// How one icon is drawn.
enum class AllergenIconFace {
    empty,   // a code outside the catalogue: an empty square
    image,   // the allergen's image
    warning, // the image could not be loaded
    egg,     // a code without an image: an egg outline
};

QString allergenIconFaceName(AllergenIconFace face); // "empty", "image", "warning", "egg"

// The folders the icon images are looked up in (each holding "assets/allergens/..."); by default the
// application's own folder, then the images built into the program (":/"). Tests set their own.
QStringList allergenAssetRoots();
void setAllergenAssetRoots(const QStringList& roots);

// The image file of a code as a file URL (a "qrc:" URL for a built-in image); empty for a code outside the
// catalogue, without an image, or when no root holds the file.
QUrl allergenIconSource(const QString& code);
AllergenIconFace allergenIconFace(const QString& code, bool imageFailed);

// The catalogue codes among `codes` in catalogue order (case and spaces as the catalogue's lookups allow).
QStringList allergenRowCodes(const QStringList& codes);
// The Dutch label of a code; "" outside the catalogue.
QString allergenLabel(const QString& code);
// The picker's new set after a chip of `code` was switched on or off.
QStringList allergenPickerToggled(const QStringList& selected, const QString& code, bool on);

class AllergenViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit AllergenViews(QObject* parent = nullptr) : QObject(parent) {}

    Q_INVOKABLE QString face(const QString& code, bool imageFailed) const;
    Q_INVOKABLE QUrl source(const QString& code) const { return allergenIconSource(code); }
    Q_INVOKABLE QString label(const QString& code) const { return allergenLabel(code); }
    Q_INVOKABLE QStringList rowCodes(const QStringList& codes) const { return allergenRowCodes(codes); }
    // One map per catalogue entry: code, label, objectName ("allergen-chip-" + code), selected.
    Q_INVOKABLE QVariantList pickerChips(const QStringList& selected) const;
    Q_INVOKABLE QStringList toggled(const QStringList& selected, const QString& code, bool on) const {
        return allergenPickerToggled(selected, code, on);
    }
};

} // namespace venquil
