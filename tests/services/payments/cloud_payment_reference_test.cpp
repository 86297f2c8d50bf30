/*
 * Runs parseAnswerBody over a table of bodies and, for the one that parses, reads a field back
 * through answerData. A refusal has to be a std::exception whose text contains the expected part.
 */
#include "services/payments/cloud_payment_reference.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace cloud_payment_reference_test {

// Answer bodies of the payment clouds: read when sound, refused with an error otherwise, never a crash.
TEST(CloudPaymentReferenceTest, AnswerBodiesAreReadWithinPeerLimits) {
    // Brackets are balanced and the object is otherwise well formed, so nesting depth is the one
    // reason to refuse it.
    const QByteArray deep = "{\"data\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + ",\"ok\":1}";
    struct Case {
        const char* name;
        QByteArray body;
        const char* error; // nullptr: parsed
    };
    const std::vector<Case> cases = {
        {"object", R"({"data":{"status":"completed"}})", nullptr},
        {"not JSON", "<html>", "parse_error"},
        {"100 000 nested lists", deep, "Ontvangen gegevens zijn te diep genest."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const Json answer = parseAnswerBody(c.body);
            EXPECT_EQ(c.error, nullptr);
            EXPECT_EQ(answerData(answer)->value("status", ""), "completed");
        } catch (const std::exception& error) {
            // ASSERT leaves the test here, because find() below must not be given a null pointer.
            ASSERT_NE(c.error, nullptr) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

} // namespace cloud_payment_reference_test
