#pragma once

// The installation's support code: four digits given to the installation, never part of the program. Only
// a salted PBKDF2-HMAC-SHA256 hash of it is stored, in the device key/value store; the code itself is never
// stored, logged or returned. Synchronous; call inside a database job.

#include <QByteArray>
#include <QString>

namespace venquil {

class AppDatabase;
class PosLocalKvRepository;

class SupportCodeSetting {
public:
    static constexpr const char* kKey = "support_code.hash";
    static constexpr int kIterations = 20000;
    static constexpr int kSaltBytes = 16;

    explicit SupportCodeSetting(PosLocalKvRepository& kv) : _kv(kv) {}

    // Four ASCII digits after trimming.
    static bool isWellFormed(const QString& code);

    // Replaces the stored hash by one of `code` (trimmed) with a fresh random salt. Throws
    // std::invalid_argument for a code that is not four digits; nothing is stored then.
    void store(const QString& code);
    bool isConfigured();
    // Whether the trimmed text is the configured code, compared in constant time. False when no code is
    // configured or the stored hash cannot be read.
    bool matches(const QString& code);

    // PBKDF2 with HMAC-SHA256 (RFC 8018), `length` bytes of derived key.
    static QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations,
                                   int length = 32);
    // Equal length and bytes, in time that depends only on the length.
    static bool constantTimeEquals(const QByteArray& left, const QByteArray& right);

private:
    PosLocalKvRepository& _kv;
};

// Whether the text is the installation's support code; user PINs equal to it are refused.
bool isSupportCode(AppDatabase& database, const QString& pin);

} // namespace venquil
