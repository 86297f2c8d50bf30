#pragma once

// The price list active on the sales screen. Never stored: every start begins with the default list.

#include <QObject>
#include <QString>

#include <optional>

namespace venquil {

class PosPriceContextNotifier : public QObject {
    Q_OBJECT
public:
    explicit PosPriceContextNotifier(QObject* parent = nullptr) : QObject(parent) {}

    // None means the default list.
    const std::optional<QString>& activePriceListId() const { return _activePriceListId; }

    void hydrate() { setPriceListId(std::nullopt); }
    void setPriceListId(const std::optional<QString>& id);
    void resetToDefault() { setPriceListId(std::nullopt); }

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> _activePriceListId;
};

} // namespace venquil
