#include "services/network/http/lan_http_log_summary.h"
#include "services/network/http/lan_http_server.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace venquil;

namespace lan_http_log_summary_test {

// Lines of one kind within a minute: the first whole, the rest counted and told once the minute is over; a
// kind of its own is not held back by another; after its count a kind is written whole again.
TEST(LanHttpLogSummary, SumsUpTheRepeatsOfAKindPerMinute) {
    QStringList written;
    LanHttpLogSummary summary([&](const QString& line) { written << line; }, std::chrono::seconds(60));
    const QString access = QStringLiteral("[LanHttp] GET 200 /hub/v1/parked-orders");
    for (int i = 0; i < 150; ++i)
        summary.write(access, QStringLiteral("[LanHttp] t%1 3ms GET 200 /hub/v1/parked-orders").arg(i),
                      1000 + i);
    summary.write(QStringLiteral("[LanHttp] fout in GET /x"),
                  QStringLiteral("[LanHttp] fout in GET /x: kapot"), 2000);
    EXPECT_EQ(written, (QStringList{QStringLiteral("[LanHttp] t0 3ms GET 200 /hub/v1/parked-orders"),
                                    QStringLiteral("[LanHttp] fout in GET /x: kapot")}));

    // Before the minute is over nothing more is told; after it, the count.
    summary.flush(60999);
    EXPECT_EQ(written.size(), 2);
    summary.flush(61000);
    ASSERT_EQ(written.size(), 3);
    EXPECT_EQ(written[2],
              QStringLiteral("[LanHttp] GET 200 /hub/v1/parked-orders (nog 149 keer binnen een minuut)"));
    // The error came once: nothing to count when its minute ends.
    summary.flush(62000);
    EXPECT_EQ(written.size(), 3);

    // Seen again later: written whole again; a line of a new minute also tells the last one's count.
    summary.write(access, QStringLiteral("[LanHttp] t200 1ms GET 200 /hub/v1/parked-orders"), 70000);
    summary.write(access, QStringLiteral("[LanHttp] t201 1ms GET 200 /hub/v1/parked-orders"), 70001);
    summary.write(access, QStringLiteral("[LanHttp] t202 1ms GET 200 /hub/v1/parked-orders"), 130001);
    EXPECT_EQ(
        written.mid(3),
        (QStringList{QStringLiteral("[LanHttp] t200 1ms GET 200 /hub/v1/parked-orders"),
                     QStringLiteral("[LanHttp] GET 200 /hub/v1/parked-orders (nog 1 keer binnen een minuut)"),
                     QStringLiteral("[LanHttp] t202 1ms GET 200 /hub/v1/parked-orders")}));
    // The end tells what was still only counted (nothing here).
    summary.flush(130002, true);
    EXPECT_EQ(written.size(), 6);
}

// The kind of a request's line: every path segment with a digit in it is an id, but for a version.
TEST(LanHttpLogSummary, APathKindReadsItsIdsAsOne) {
    const struct {
        const char* path;
        const char* kind;
    } cases[] = {
        {"/hub/v1/parked-orders", "/hub/v1/parked-orders"},
        {"/hub/v1/tables/4ba1c885-da69-4f3e-ae65-e4b8350bf4eb/release", "/hub/v1/tables/<id>/release"},
        {"/signage/s1", "/signage/<id>"},
        {"/signage/v1/bundle", "/signage/v1/bundle"},
        {"/", "/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lanHttpLogPath(QString::fromLatin1(c.path)), QString::fromLatin1(c.kind)) << c.path;
}

} // namespace lan_http_log_summary_test
