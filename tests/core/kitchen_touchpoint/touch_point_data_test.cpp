/*
 * Checks the text side of a touch point link with fixed inputs: building the identify request,
 * decoding answer bytes, and parsing answers into numbered, named groups. Both parsers take
 * well-formed XML and also recover groups from broken text. They differ when nothing can be
 * recovered: product groups raise an exception, while KP categories give an empty list. The stored
 * JSON form is tested apart from the parsers.
 */
#include "core/kitchen/touchpoint/touch_point_data.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace touch_point_data_test {

// Keeps the order of the groups, so comparing with an expected list also checks the sorting by
// number.
std::vector<std::pair<int, QString>> pairs(const std::vector<TouchPointGroep>& groups) {
    std::vector<std::pair<int, QString>> out;
    for (const auto& group : groups)
        out.emplace_back(group.nummer, group.naam);
    return out;
}

using Pairs = std::vector<std::pair<int, QString>>;

TEST(TouchPointDataTest, IdentifyRequestEscapesTheTrimmedSocketCode) {
    // The outer spaces go first, then a<b&c becomes a&lt;b&amp;c. An ampersand escaped after the
    // other signs would spoil their escapes, giving &amp;lt;.
    EXPECT_EQ(touchPointIdentifyRequest(QStringLiteral("  a<b&c ")),
              QByteArray("<DEVICEINFO><PROTOCOLVERSION>2.2</PROTOCOLVERSION></DEVICEINFO>\r\n"
                         "<SETPASSWORD>a&lt;b&amp;c</SETPASSWORD>\r\n"));
    EXPECT_EQ(touchPointXmlTekst(QStringLiteral("x>y")), QStringLiteral("x&gt;y"));
}

TEST(TouchPointDataTest, DecodesUtf8AndFallsBackToLatin1) {
    EXPECT_EQ(touchPointDecodeer(QByteArray("Caf\xc3\xa9")), QStringLiteral("Café"));
    // A lone E9 byte starts a UTF-8 sequence that never finishes, so the bytes are read as
    // Latin-1, where E9 is é.
    EXPECT_EQ(touchPointDecodeer(QByteArray("Caf\xe9")), QStringLiteral("Café"));
}

TEST(TouchPointDataTest, ReadsProductGroups) {
    struct Case {
        const char* name;
        const char* answer;
        Pairs expected;
    };
    // Groups count at any depth shown here: number 7 sits inside a GROUP element. In the broken
    // answer, tags stay open and other attributes stand around number and name, yet both groups
    // come out sorted.
    const Case cases[] = {
        {"sorted by number, blank names dropped",
         R"(<PRODUCTGROUPS><PRODUCTGROUP number="12" name="Bier"/><PRODUCTGROUP number="3" name=" Wijn "/>
            <GROUP><PRODUCTGROUP number="7" name="Fris"/></GROUP><PRODUCTGROUP number="9" name=" "/></PRODUCTGROUPS>)",
         {{3, "Wijn"}, {7, "Fris"}, {12, "Bier"}}},
        {"a later group with the same number replaces the name",
         R"(<PRODUCTGROUPS><PRODUCTGROUP number="3" name="Oud"/><PRODUCTGROUP number="3" name="Nieuw"/></PRODUCTGROUPS>)",
         {{3, "Nieuw"}}},
        {"number not a whole number",
         R"(<PRODUCTGROUPS><PRODUCTGROUP number="x" name="Bier"/></PRODUCTGROUPS>)",
         {}},
        {"empty list", "<PRODUCTGROUPS/>", {}},
        {"broken XML still gives the groups",
         R"(<RESPONSE>OK<PRODUCTGROUPS><PRODUCTGROUP id="1" number="5" x="y" name="Keuken"><PRODUCTGROUP number="2" name="Bar">)",
         {{2, "Bar"}, {5, "Keuken"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pairs(parseTouchPointGroepen(QString::fromUtf8(c.answer))), c.expected);
    }
}

TEST(TouchPointDataTest, UnreadableProductGroupsFail) {
    // None of these yields a group, unlike a well-formed empty list, which is a valid answer. The
    // third has mismatched tags and puts name before number, the reverse of the broken answer that
    // can be recovered.
    for (const char* answer :
         {"<PRODUCTGROUPS><broken", "garbage", "<A><PRODUCTGROUP name=\"x\" number=\"1\"></B>"}) {
        SCOPED_TRACE(answer);
        try {
            parseTouchPointGroepen(QString::fromUtf8(answer));
            ADD_FAILURE() << "no exception";
        } catch (const TouchPointSocketException& e) {
            EXPECT_EQ(e.fout(), TouchPointFout::onleesbaar);
            EXPECT_EQ(e.toString(), QStringLiteral("TouchPointSocketException(onleesbaar)"));
        }
    }
}

TEST(TouchPointDataTest, DocumentTypeDeclarationsAreNeverExpanded) {
    // An entity that would swap the name: the document counts as not XML and the raw text is searched.
    const QString answer = QStringLiteral(R"(<!DOCTYPE P [<!ENTITY n "Gekaapt">]>
        <PRODUCTGROUPS><PRODUCTGROUP number="1" name="&n;"/><PRODUCTGROUP number="2" name="Bar"/></PRODUCTGROUPS>)");
    EXPECT_EQ(pairs(parseTouchPointGroepen(answer)), (Pairs{{1, "&n;"}, {2, "Bar"}}));
}

TEST(TouchPointDataTest, ReadsKpCategories) {
    struct Case {
        const char* name;
        const char* answer;
        Pairs expected;
    };
    // A name equal to its own number, such as 4 and 4, is a placeholder and is dropped. RECORD 9
    // is ignored because it sits inside X, and the first TEXT wins over the later one.
    const Case cases[] = {
        {"placeholder names dropped, names trimmed, sorted",
         "<PROGRAMDATA><DATA><RECORD>4</RECORD><TEXT>4</TEXT></DATA>"
         "<DATA><RECORD>5</RECORD><TEXT> Grill </TEXT></DATA><DATA><RECORD>1</RECORD><TEXT>Bar</TEXT></DATA>"
         "</PROGRAMDATA>",
         {{1, "Bar"}, {5, "Grill"}}},
        {"first direct child counts",
         "<PROGRAMDATA><DATA><X><RECORD>9</RECORD></X><RECORD> 4 "
         "</RECORD><TEXT>Grill</TEXT><TEXT>Later</TEXT>"
         "</DATA></PROGRAMDATA>",
         {{4, "Grill"}}},
        {"broken XML is searched",
         "<PROGRAMDATA><DATA><RECORD> 3 </RECORD>\n<TEXT>Pizza</TEXT><DATA>",
         {{3, "Pizza"}}},
        {"nothing found is an empty list", "garbage", {}},
        {"empty", "<PROGRAMDATA/>", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pairs(parseTouchPointKpCategorieen(QString::fromUtf8(c.answer))), c.expected);
    }
}

TEST(TouchPointDataTest, StoredFormRoundTripsAndRefusesOtherShapes) {
    const TouchPointGroep bar{3, QStringLiteral(" Bar")};
    EXPECT_EQ(TouchPointGroep::fromJson(bar.toJson()), bar);
    // Each text breaks one rule: number as text, blank name, fraction, missing number, an array,
    // and 99999999999, which exceeds the 32-bit maximum of 2147483647.
    for (const char* text : {R"({"nummer": "3", "naam": "Bar"})", R"({"nummer": 3, "naam": "  "})",
                             R"({"nummer": 3.5, "naam": "Bar"})", R"({"naam": "Bar"})", R"([3, "Bar"])",
                             R"({"nummer": 99999999999, "naam": "Bar"})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(TouchPointGroep::fromJson(Json::parse(text)).has_value());
    }
}

} // namespace touch_point_data_test
