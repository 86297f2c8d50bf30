#pragma once

#include <QString>

#include <atomic>

namespace venquil {

// Where new identifiers come from; UUID version 4 texts in production, predictable ones in tests.
class IdSource {
public:
    virtual ~IdSource() = default;
    virtual QString newId() = 0;
};

class UuidIdSource final : public IdSource {
public:
    QString newId() override;
    static UuidIdSource& instance();
};

// "<prefix>-1", "<prefix>-2", … for tests.
class SequenceIdSource final : public IdSource {
public:
    explicit SequenceIdSource(QString prefix = QStringLiteral("id")) : _prefix(std::move(prefix)) {}
    QString newId() override { return _prefix + QLatin1Char('-') + QString::number(++_counter); }

private:
    QString _prefix;
    std::atomic<int> _counter{0};
};

} // namespace venquil
