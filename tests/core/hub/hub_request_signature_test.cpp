#include "core/hub/hub_request_signature.h"

#include <QCryptographicHash>
#include <QMap>

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace venquil;

namespace hub_request_signature_test {

TEST(HubRequestSignature, TheKeyIsTheStoredHashAndEveryPartIsSigned) {
    const QString secret(64, QLatin1Char('7'));
    // The main register stores SHA-256 hex of the secret: the same key on both sides.
    const QString stored =
        QString::fromLatin1(QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(hubSigningKeyOfStoredHash(stored), hubSigningKeyOfSecret(secret));
    EXPECT_TRUE(hubSigningKeyOfStoredHash(QStringLiteral("not hex")).isEmpty());

    const QDateTime at = QDateTime::fromMSecsSinceEpoch(1'770'000'000'000, Qt::UTC);
    const auto headers = hubSignedHeaders(QStringLiteral("kassa-2"), hubSigningKeyOfSecret(secret), "POST",
                                          "/hub/v1/x?a=1", "{}", at, "0123456789abcdef");
    QMap<QByteArray, QByteArray> h;
    for (const auto& [name, value] : headers)
        h[name] = value;
    EXPECT_EQ(h["x-venquil-timestamp"], "1770000000000");
    EXPECT_EQ(h["x-venquil-content-sha256"], hubBodyHash("{}"));
    EXPECT_FALSE(h.contains("x-venquil-device-secret"));
    const std::optional<HubSignedHead> head =
        readHubSignedHead(h["x-device-id"], h["x-venquil-timestamp"], h["x-venquil-nonce"],
                          h["x-venquil-content-sha256"], h["x-venquil-signature"]);
    ASSERT_TRUE(head.has_value());
    const QByteArray key = hubSigningKeyOfSecret(secret);
    const QByteArray expected = head->signature;
    EXPECT_EQ(hubSignature(key, hubSignatureInput("POST", "/hub/v1/x?a=1", head->timestamp, head->nonce,
                                                  head->bodyHash)),
              expected);
    for (const QByteArray& input :
         {hubSignatureInput("GET", "/hub/v1/x?a=1", head->timestamp, head->nonce, head->bodyHash),
          hubSignatureInput("POST", "/hub/v1/x?a=2", head->timestamp, head->nonce, head->bodyHash),
          hubSignatureInput("POST", "/hub/v1/x?a=1", "1770000000001", head->nonce, head->bodyHash),
          hubSignatureInput("POST", "/hub/v1/x?a=1", head->timestamp, "0123456789abcdeg", head->bodyHash),
          hubSignatureInput("POST", "/hub/v1/x?a=1", head->timestamp, head->nonce, hubBodyHash("{ }"))})
        EXPECT_NE(hubSignature(key, input), expected);
    EXPECT_NE(hubSignature(
                  hubSigningKeyOfSecret(QStringLiteral("other")),
                  hubSignatureInput("POST", "/hub/v1/x?a=1", head->timestamp, head->nonce, head->bodyHash)),
              expected);

    // Malformed heads prove nothing.
    const QString hash = QString::fromLatin1(hubBodyHash("{}"));
    for (const auto& [timestamp, nonce, body] :
         std::vector<std::tuple<QString, QString, QString>>{{"", "0123456789abcdef", hash},
                                                            {"12a", "0123456789abcdef", hash},
                                                            {"1", "short", hash},
                                                            {"1", "0123456789abcdef", hash.toUpper()},
                                                            {"1", "0123456789abcdef", hash.left(63)}})
        EXPECT_FALSE(readHubSignedHead(QStringLiteral("kassa-2"), timestamp, nonce, body, hash).has_value())
            << timestamp.toStdString() << " " << nonce.toStdString();
}

TEST(HubRequestSignature, ANonceCountsOnceWhileItsTimestampIsInTheWindow) {
    HubNonceCache cache;
    const qint64 now = 1'000'000;
    EXPECT_TRUE(HubNonceCache::isFresh(now - kHubSignatureWindowMs, now));
    EXPECT_FALSE(HubNonceCache::isFresh(now - kHubSignatureWindowMs - 1, now));
    EXPECT_FALSE(HubNonceCache::isFresh(now + kHubSignatureWindowMs + 1, now));
    EXPECT_EQ(cache.take("a", "n1", now, now), HubSignatureFault::none);
    EXPECT_EQ(cache.take("a", "n1", now, now + 10), HubSignatureFault::replayed);
    EXPECT_EQ(cache.take("b", "n1", now, now + 10), HubSignatureFault::none) << "nonces are per device";
    EXPECT_TRUE(cache.seen("a", "n1"));
    // Once its timestamp left the window the nonce is forgotten: the request would be stale anyway.
    EXPECT_EQ(cache.take("a", "n2", now, now + kHubSignatureWindowMs + 1), HubSignatureFault::none);
    EXPECT_FALSE(cache.seen("a", "n1"));
    EXPECT_EQ(cache.size(), 2u);
}

// The cache never forgets a nonce before its timestamp left the window: a device whose share is full is
// refused (with the moment its first nonce expires) until then, and when the store is nearly full only the
// devices that hold few nonces get the last fifth, so nobody's flood removes or blocks the others.
TEST(HubRequestSignature, TheNonceCacheRefusesWhatItHasNoRoomForAndForgetsNothingEarly) {
    const qint64 now = 1'000'000;
    const qint64 expiry = now + kHubSignatureWindowMs;
    HubNonceCache cache(100, 40); // the last 20 for devices holding fewer than 2
    const auto fill = [&](const QString& device, int count, qint64 at) {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(cache.take(device, QByteArray::number(i), at, at), HubSignatureFault::none) << i;
    };
    fill("a", 40, now);
    qint64 retryAt = 0;
    EXPECT_EQ(cache.take("a", "more", now + 5, now + 5, &retryAt), HubSignatureFault::storeFull);
    EXPECT_EQ(retryAt, expiry) << "when its first nonce leaves the window";
    EXPECT_EQ(cache.take("a", "0", now + 5, now + 5), HubSignatureFault::replayed) << "its first is kept";
    EXPECT_FALSE(cache.seen("a", "more"));

    // Two full shares reach the reserve: a small device still gets in, a big one does not.
    fill("b", 40, now + 10);
    struct Case {
        const char* device;
        HubSignatureFault expected;
    };
    for (const Case& step : std::vector<Case>{{"c", HubSignatureFault::none},
                                              {"c", HubSignatureFault::none},
                                              {"c", HubSignatureFault::storeFull},
                                              {"b", HubSignatureFault::storeFull},
                                              {"d", HubSignatureFault::none}}) {
        const QByteArray nonce = QByteArray("x") + QByteArray::number(cache.size());
        EXPECT_EQ(cache.take(step.device, nonce, now + 20, now + 20), step.expected) << step.device;
    }
    // The reserve used up by small devices: the store is full for everyone, nothing is dropped.
    for (int i = 0; cache.size() < 100; ++i)
        ASSERT_EQ(cache.take(QStringLiteral("klein-%1").arg(i), "n", now + 30, now + 30),
                  HubSignatureFault::none);
    EXPECT_EQ(cache.take("e", "first", now + 40, now + 40, &retryAt), HubSignatureFault::storeFull);
    EXPECT_EQ(retryAt, expiry);
    EXPECT_EQ(cache.take("a", "39", now + 40, now + 40), HubSignatureFault::replayed);
    EXPECT_EQ(cache.take("b", "0", now + 40, now + 40), HubSignatureFault::replayed);

    // Once device a's nonces left the window it and the others have room again.
    EXPECT_EQ(cache.take("e", "first", now + 40, expiry + 1), HubSignatureFault::none);
    EXPECT_EQ(cache.take("a", "more", expiry + 1, expiry + 1), HubSignatureFault::none);
    EXPECT_EQ(cache.sizeOf("a"), 1u);

    // Nonces restored from before a restart fit the same bounds; over lowered ones they are skipped.
    HubNonceCache restored(10, 2);
    std::vector<HubNonceKey> skipped;
    restored.restore("a", "r1", now + 5, now, &skipped);
    restored.restore("a", "r2", now + 9, now, &skipped);
    restored.restore("a", "r3", now + 7, now, &skipped);
    EXPECT_EQ(skipped, (std::vector<HubNonceKey>{{"a", "r3"}}));
    EXPECT_TRUE(restored.seen("a", "r1"));
    EXPECT_TRUE(restored.seen("a", "r2"));
}

} // namespace hub_request_signature_test
