/*
 * Turns allergen codes into what the screens draw: a face, an icon address, a label and the chips
 * of the picker. Codes are looked up in AllergenCatalog, and an unknown one gives an empty result
 * or is dropped instead of raising an error. Icon files are searched in a list of root folders,
 * which can be replaced for the whole process.
 */
#include "allergen_views.h"

#include "core/domain/catalogue/allergen_catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QVariantMap>

namespace venquil {

namespace allergen_views_detail {

QStringList& assetRootsOverride() {
    static QStringList roots;
    return roots;
}

} // namespace allergen_views_detail

QString allergenIconFaceName(AllergenIconFace face) {
    switch (face) {
    case AllergenIconFace::empty:
        return QStringLiteral("empty");
    case AllergenIconFace::image:
        return QStringLiteral("image");
    case AllergenIconFace::warning:
        return QStringLiteral("warning");
    case AllergenIconFace::egg:
        return QStringLiteral("egg");
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new face is not handled.
    return QStringLiteral("empty");
}

QStringList allergenAssetRoots() {
    if (!allergen_views_detail::assetRootsOverride().isEmpty())
        return allergen_views_detail::assetRootsOverride();
    // The program folder first, then the icons built into the program.
    return {QCoreApplication::applicationDirPath(), QStringLiteral(":/")};
}

// The given roots replace both default places; an empty list brings the defaults back.
void setAllergenAssetRoots(const QStringList& roots) {
    allergen_views_detail::assetRootsOverride() = roots;
}

QUrl allergenIconSource(const QString& code) {
    const std::optional<AllergenDef> def = AllergenCatalog::byCode(code);
    if (!def || !def->hasImage)
        return {};
    // The first root that has the file wins, so an icon in the program folder takes precedence
    // over the built-in one.
    for (const QString& root : allergenAssetRoots()) {
        const QFileInfo file(QDir(root).filePath(def->assetPath()));
        if (!file.isFile())
            continue;
        // A resource path such as ":/a.png" must become "qrc:/a.png" to work as a URL.
        if (root.startsWith(QLatin1Char(':')))
            return QUrl(QStringLiteral("qrc") + file.filePath());
        return QUrl::fromLocalFile(file.absoluteFilePath());
    }
    return {};
}

// The order of the tests decides: unknown code, then no picture by design (egg), then a picture
// that is missing or that the caller reports as failed (warning).
AllergenIconFace allergenIconFace(const QString& code, bool imageFailed) {
    const std::optional<AllergenDef> def = AllergenCatalog::byCode(code);
    if (!def)
        return AllergenIconFace::empty;
    if (!def->hasImage)
        return AllergenIconFace::egg;
    if (imageFailed || allergenIconSource(code).isEmpty())
        return AllergenIconFace::warning;
    return AllergenIconFace::image;
}

QStringList allergenRowCodes(const QStringList& codes) {
    QStringList normalised;
    for (const QString& code : codes) {
        // The catalogue's own spelling of the code replaces the given one, so later comparisons
        // work on equal texts.
        if (const std::optional<AllergenDef> def = AllergenCatalog::byCode(code))
            normalised.append(def->code);
    }
    return AllergenCatalog::sortCodes(normalised);
}

QString allergenLabel(const QString& code) {
    const std::optional<AllergenDef> def = AllergenCatalog::byCode(code);
    return def ? def->labelNl : QString();
}

QStringList allergenPickerToggled(const QStringList& selected, const QString& code, bool on) {
    QStringList next = selected;
    // Removing first prevents duplicates. A code switched on again moves to the end: A, B with A
    // on gives B, A.
    next.removeAll(code);
    if (on)
        next.append(code);
    return next;
}

QString AllergenViews::face(const QString& code, bool imageFailed) const {
    return allergenIconFaceName(allergenIconFace(code, imageFailed));
}

// Every catalogue entry gets a chip, selected or not. The selection is compared by exact text, so
// it must hold codes as the catalogue spells them.
QVariantList AllergenViews::pickerChips(const QStringList& selected) const {
    QVariantList chips;
    for (const AllergenDef& def : AllergenCatalog::all()) {
        chips.append(QVariantMap{{QStringLiteral("code"), def.code},
                                 {QStringLiteral("label"), def.labelNl},
                                 {QStringLiteral("objectName"), QStringLiteral("allergen-chip-") + def.code},
                                 {QStringLiteral("selected"), selected.contains(def.code)}});
    }
    return chips;
}

} // namespace venquil
