/*
 * Compares the envelope bytes and the forward document id with exact expected texts, calling both
 * functions directly without a database.
 */
#include "core/use_cases/printing/kds_ticket_envelope.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace venquil::kds_ticket_envelope_test {
namespace {

TEST(KdsTicketEnvelopeTest, WrapsTheTicketWithItsKeysInOrderAndNoLineEnd) {
    const Json ticket = Json::parse(R"({"orderId":"o-1","lines":[{"name":"Frïet"}]})");
    // The bytes are compared whole, so member order and the lack of spaces count, and ï must
    // arrive as raw UTF-8. The literal is split after \xaf because the e that follows is a hex
    // digit and would join the escape.
    EXPECT_EQ(kdsTicketEnvelopeBytes(QStringLiteral("fwd-1"), ticket),
              QByteArray("{\"venquil_kds\":1,\"kind\":\"order_ticket\",\"document_id\":\"fwd-1\","
                         "\"ticket\":{\"orderId\":\"o-1\",\"lines\":[{\"name\":\"Fr\xc3\xaf"
                         "et\"}]}}"));
}

TEST(KdsTicketEnvelopeTest, DocumentIdCarriesTheCommandTimeInMilliseconds) {
    const QDateTime time(QDate(2026, 3, 14), QTime(11, 30, 5, 250), QTimeZone::utc());
    EXPECT_EQ(kdsForwardDocumentId(QStringLiteral("order-1"), QStringLiteral("bijboeking"),
                                   QStringLiteral("k2"), time),
              QStringLiteral("fwd-order-1-bijboeking-k2-") + QString::number(time.toMSecsSinceEpoch()));
    // The same instant as above, so 11:30:05.250 must end in 805250.
    EXPECT_EQ(kdsForwardDocumentId(QStringLiteral("o"), QStringLiteral("t"), QStringLiteral("k"),
                                   QDateTime::fromMSecsSinceEpoch(1773487805250, QTimeZone::utc())),
              QStringLiteral("fwd-o-t-k-1773487805250"));
}

} // namespace
} // namespace venquil::kds_ticket_envelope_test
