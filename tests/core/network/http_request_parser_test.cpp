/*
 * Feeds raw bytes to the HTTP parser and checks what next returns: nothing yet, a parsed request
 * or an error with a status code. Bytes gather in the parser until a request is whole, and what
 * follows it stays for the next call. The tests cover split and back-to-back requests, refusals
 * under small limits, and when a connection is kept open.
 */
#include "core/network/http_request_parser.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace http_request_parser_test {

TEST(HttpRequestParserTest, ReadsRequestsOneAfterTheOtherAsTheBytesArrive) {
    HttpRequestParser parser;
    // The body is exactly the 7 bytes that Content-Length announces, so the second request starts
    // right after its closing brace.
    const QByteArray bytes = "POST /hub/v1/sequence/next?kind=bon&x=a%20b+c HTTP/1.1\r\n"
                             "Host: 127.0.0.1\r\nX-Device-Id: kassa-2\r\nAccept: a\r\naccept: b\r\n"
                             "Content-Length: 7\r\n\r\n{\"a\":1}"
                             "GET /hub/v1/health HTTP/1.1\r\nConnection: close\r\n\r\n";
    // Fed a byte at a time, nothing comes out before the first request is whole.
    for (qsizetype i = 0; i + 1 < bytes.indexOf("GET "); ++i) {
        // The loop stops one byte short of the first request's end, so the closing brace is still
        // missing when it finishes.
        parser.feed(bytes.mid(i, 1));
        ASSERT_TRUE(std::holds_alternative<std::monostate>(parser.next())) << i;
    }
    // Delivers the missing brace and the whole second request in one piece, so the parser must
    // split them itself.
    parser.feed(bytes.mid(bytes.indexOf("GET ") - 1));
    const auto first = std::get<ParsedHttpRequest>(parser.next());
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, "/hub/v1/sequence/next");
    // The query stays as it was sent; decoding happens in queryValue, where both %20 and + become
    // a space.
    EXPECT_EQ(first.query, "kind=bon&x=a%20b+c");
    EXPECT_EQ(first.queryValue("x"), QString("a b c"));
    EXPECT_EQ(first.queryValue("missing"), std::nullopt);
    EXPECT_EQ(first.header("x-device-id"), "kassa-2");
    // Header names match in any case, and repeated headers are joined in order of arrival.
    EXPECT_EQ(first.header("ACCEPT"), "a, b");
    EXPECT_EQ(first.body, "{\"a\":1}");
    EXPECT_TRUE(first.keepAlive);
    const auto second = std::get<ParsedHttpRequest>(parser.next());
    EXPECT_EQ(second.path, "/hub/v1/health");
    EXPECT_FALSE(second.keepAlive);
    EXPECT_EQ(parser.buffered(), 0);
}

TEST(HttpRequestParserTest, RefusesWhatItCannotOrMayNotRead) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int status;
    };
    // The cases below go just past these numbers: a head of 85 bytes against 64, five headers
    // against 4 and a body length of 11 against 10.
    const HttpRequestLimits limits{64, 4, 10};
    // The 413 case sends no body at all, so the refusal rests on the announced length alone. The
    // last case never ends its head, yet must be refused instead of waiting for more bytes.
    const Case cases[] = {
        {"no method", " / HTTP/1.1\r\n\r\n", 400},
        {"absolute target", "GET http://x/ HTTP/1.1\r\n\r\n", 400},
        {"not HTTP/1", "GET / HTTP/2\r\n\r\n", 400},
        {"header without colon", "GET / HTTP/1.1\r\nbad\r\n\r\n", 400},
        {"control character", "GET / HTTP/1.1\r\na: b\x01\r\n\r\n", 400},
        {"bad length", "POST / HTTP/1.1\r\ncontent-length: x\r\n\r\n", 400},
        {"negative length", "POST / HTTP/1.1\r\ncontent-length: -1\r\n\r\n", 400},
        {"chunked body", "POST / HTTP/1.1\r\ntransfer-encoding: chunked\r\n\r\n", 411},
        {"body over the cap", "POST / HTTP/1.1\r\ncontent-length: 11\r\n\r\n", 413},
        {"too many headers", "GET / HTTP/1.1\r\na: 1\r\nb: 1\r\nc: 1\r\nd: 1\r\ne: 1\r\n\r\n", 431},
        {"head over the cap without an end", QByteArray("GET /") + QByteArray(80, 'a'), 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequestParser parser(limits);
        parser.feed(c.bytes);
        const auto result = parser.next();
        ASSERT_TRUE(std::holds_alternative<HttpRequestError>(result));
        EXPECT_EQ(std::get<HttpRequestError>(result).status, c.status);
    }
}

// The version sets the default, closed for 1.0 and open for 1.1, and the Connection header
// overrides it in any letter case.
TEST(HttpRequestParserTest, Http10KeepsTheConnectionOnlyWhenAsked) {
    for (const auto& [bytes, keepAlive] :
         std::vector<std::pair<QByteArray, bool>>{{"GET / HTTP/1.0\r\n\r\n", false},
                                                  {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", true},
                                                  {"GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", false}}) {
        HttpRequestParser parser;
        parser.feed(bytes);
        EXPECT_EQ(std::get<ParsedHttpRequest>(parser.next()).keepAlive, keepAlive) << bytes.constData();
    }
}

} // namespace http_request_parser_test
