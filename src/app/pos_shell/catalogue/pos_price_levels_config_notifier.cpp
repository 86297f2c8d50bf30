/*
 * Passes each change of the price lists through assign, which replaces the state, writes the file
 * when asked and then signals. Sync and renaming ask for the write; hydrate does not, since its
 * content comes from that file.
 */
#include "app/pos_shell/catalogue/pos_price_levels_config_notifier.h"

#include "platform/documents_folder.h"

#include <QDir>

namespace venquil {

PosPriceLevelsConfigNotifier::PosPriceLevelsConfigNotifier(QString filePath, QObject* parent)
    : QObject(parent), _filePath(std::move(filePath)) {}

void PosPriceLevelsConfigNotifier::hydrate() {
    // An empty path skips the read and gives a default-constructed state.
    assign(_filePath.isEmpty() ? PosPriceLevelsConfigState{} : readPosPriceLevelsConfigFile(_filePath),
           false);
}

void PosPriceLevelsConfigNotifier::setFromSync(const std::optional<QString>& defaultPriceListId,
                                               const QList<PosPriceLevelConfig>& lists) {
    assign(posPriceLevelsConfigFromSync(defaultPriceListId, lists), true);
}

void PosPriceLevelsConfigNotifier::hernoem(const QMap<QString, QString>& newNames) {
    assign(posPriceLevelsConfigRenamed(_state, newNames), true);
}

QString PosPriceLevelsConfigNotifier::defaultFilePath() {
    const QString folder = platform::applicationSupportFolder();
    return QDir(folder).filePath(QString::fromLatin1(kPosPriceLevelsConfigFileName));
}

void PosPriceLevelsConfigNotifier::assign(PosPriceLevelsConfigState state, bool write) {
    // Replaced before the write and the signal, so a slot that reads state() sees the new lists.
    _state = std::move(state);
    // A failed write is ignored: the lists stay in use and the next change writes them again.
    if (write && !_filePath.isEmpty())
        writePosPriceLevelsConfigFile(_filePath, _state);
    Q_EMIT changed();
}

} // namespace venquil
