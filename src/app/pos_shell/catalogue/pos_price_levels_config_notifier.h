#pragma once

// The holder of the location's price lists: read from the lists file at start, replaced by the portal and
// renamed by the back office, each change written back to the file. Lives on the UI thread.

#include "app/pos_shell/catalogue/price_context.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <optional>

namespace venquil {

class PosPriceLevelsConfigNotifier : public QObject {
    Q_OBJECT
public:
    // `filePath` is the lists file; empty keeps everything in memory.
    explicit PosPriceLevelsConfigNotifier(QString filePath, QObject* parent = nullptr);

    const PosPriceLevelsConfigState& state() const { return _state; }
    const QString& filePath() const { return _filePath; }

    // Reads the file into the state (the built-in configuration when it is missing or unusable).
    void hydrate();
    // The portal's lists and default id; written to the file.
    void setFromSync(const std::optional<QString>& defaultPriceListId,
                     const QList<PosPriceLevelConfig>& lists);
    // Renames lists by id; written to the file.
    void hernoem(const QMap<QString, QString>& newNames);

    static QString resolveLabel(const QList<PosPriceLevelConfig>& lists, const QString& key) {
        return posPriceLevelResolveLabel(lists, key);
    }

    // The lists file in the application support folder.
    static QString defaultFilePath();

Q_SIGNALS:
    void changed();

private:
    void assign(PosPriceLevelsConfigState state, bool write);

    QString _filePath;
    PosPriceLevelsConfigState _state;
};

} // namespace venquil
