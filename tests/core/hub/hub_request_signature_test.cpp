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

// At its bounds the cache drops the nonce that would expire first: per device that device's own, in all
// anyone's. Every nonce it keeps is still refused, and it says which ones it dropped.
TEST(HubRequestSignature, TheNonceCacheDropsTheFirstToExpireAtItsBounds) {
    const qint64 now = 1'000'000;
    HubNonceCache cache(4, 3);
    std::vector<HubNonceKey> dropped;
    for (const char* nonce : {"a1", "a2", "a3"})
        EXPECT_EQ(cache.take("a", nonce, now, now, &dropped), HubSignatureFault::none);
    EXPECT_TRUE(dropped.empty());
    // A fourth of device a: its own first goes, device b is not touched.
    EXPECT_EQ(cache.take("b", "b1", now, now, &dropped), HubSignatureFault::none);
    EXPECT_EQ(cache.take("a", "a4", now, now + 1, &dropped), HubSignatureFault::none);
    EXPECT_EQ(dropped, (std::vector<HubNonceKey>{{"a", "a1"}}));
    // Full in all: the first to expire of anyone goes (a2, taken before b1 at the same time).
    dropped.clear();
    EXPECT_EQ(cache.take("b", "b2", now, now + 2, &dropped), HubSignatureFault::none);
    EXPECT_EQ(dropped, (std::vector<HubNonceKey>{{"a", "a2"}}));
    EXPECT_EQ(cache.size(), 4u);
    for (const auto& [device, nonce] :
         std::vector<HubNonceKey>{{"a", "a3"}, {"a", "a4"}, {"b", "b1"}, {"b", "b2"}})
        EXPECT_EQ(cache.take(device, nonce, now, now + 3), HubSignatureFault::replayed)
            << nonce.toStdString();
    EXPECT_FALSE(cache.seen("a", "a1"));
    EXPECT_FALSE(cache.seen("a", "a2"));
    // One nonce per device: the device's index goes and comes back with each take.
    HubNonceCache single(4, 1);
    dropped.clear();
    for (const char* nonce : {"s1", "s2", "s3"})
        EXPECT_EQ(single.take("s", nonce, now, now, &dropped), HubSignatureFault::none);
    EXPECT_EQ(dropped, (std::vector<HubNonceKey>{{"s", "s1"}, {"s", "s2"}}));
    EXPECT_EQ(single.size(), 1u);
    EXPECT_TRUE(single.seen("s", "s3"));
    // A nonce restored from before a restart counts against the same bounds.
    HubNonceCache restored(2, 2);
    dropped.clear();
    restored.restore("a", "r1", now + 5, now, &dropped);
    restored.restore("a", "r2", now + 9, now, &dropped);
    restored.restore("a", "r3", now + 7, now, &dropped);
    EXPECT_EQ(dropped, (std::vector<HubNonceKey>{{"a", "r1"}}));
    EXPECT_TRUE(restored.seen("a", "r2"));
    EXPECT_TRUE(restored.seen("a", "r3"));
}

} // namespace hub_request_signature_test
