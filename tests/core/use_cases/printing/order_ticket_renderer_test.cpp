/*
 * Checks the bytes that renderOrderTicket() makes of a JSON order payload. One test compares a
 * whole ticket byte for byte; a table of small payloads then looks for fragments that must or must
 * not occur in the output. The last two tests cover refused payloads and the renderer class, whose
 * bytes have to equal those of the free function. Expected bytes are put together from the command
 * constants and big(), so one changed command shows up in many cases.
 */
#include "core/use_cases/printing/order_ticket_renderer.h"

#include "core/printing/print_targets.h"

#include <gtest/gtest.h>

#include <vector>

namespace venquil::order_ticket_renderer_test {
namespace {

// Appends byte by byte, because several commands hold a zero byte: kLeft is 27, 97, 0, and a plain
// C string would end before that 0.
QByteArray esc(std::initializer_list<int> values) {
    QByteArray out;
    for (const int value : values)
        out.append(static_cast<char>(value));
    return out;
}

const QByteArray kInit = esc({27, 64});
const QByteArray kLeft = esc({27, 97, 0});
const QByteArray kCentre = esc({27, 97, 1});
const QByteArray kBoldOn = esc({27, 69, 1});
const QByteArray kBoldOff = esc({27, 69, 0});
const QByteArray kInvertOn = esc({29, 66, 1});
const QByteArray kSize0 = esc({29, 33, 0});
const QByteArray kSize17 = esc({29, 33, 17});

// The newline sits inside the styled part, and bold is reset before size. Inverting stays outside,
// so a banner is expected as kInvertOn + big(...).
QByteArray big(const QByteArray& text) {
    return kSize17 + kBoldOn + text + "\n" + kBoldOff + kSize0;
}

TEST(OrderTicketRendererTest, RendersASmallTicket) {
    // l1 and l2 are equal and become 2 x Friet. c1 stands before its parent l3 yet has to print
    // below it. The spaces around the remark must go, and the last element is a plain string that
    // must be skipped. Because there is a table number, eat_in prints nothing.
    const QString payload = QStringLiteral(R"({
        "trigger": "table_booking", "tableNumber": "4", "operatorDisplayName": "Anna",
        "deviceLabel": "Kassa 1", "createdAt": "2026-03-14T11:30:00.000Z", "serviceModeChosen": "eat_in",
        "lines": [
            {"id": "l1", "name": "Friet", "quantity": 1, "printCategoryName": "Keuken"},
            {"id": "l2", "name": "Friet", "quantity": 1, "printCategoryName": "Keuken"},
            {"id": "c1", "parentOrderLineId": "l3", "name": "Bacon", "lineType": "option", "quantity": 1},
            {"id": "l3", "name": "Bürger", "quantity": 1, "printCategoryName": "Keuken",
             "reasonText": " goed doorbakken "},
            "not a line"
        ]})");
    const QByteArray rule = QByteArray(42, '=') + "\n";
    // 11:30 UTC becomes 12:30 here, while the July case in the table turns 16:45 UTC into 18:45,
    // so the offset has to follow summer time. The ü is expected as a plain u and the category in
    // capitals. Two size resets in a row follow the last child, and both count in this comparison.
    const QByteArray expected =
        kInit + kLeft + big("TAFEL: 4") + "Verkoper: Anna | Kassa 1\n" + "12:30  14/03/2026\n" + rule +
        kCentre + kBoldOn + "KEUKEN\n" + kBoldOff + kLeft + kSize17 + kBoldOn + "2 x Friet\n" + kBoldOff +
        kSize0 + kSize17 + kBoldOn + "1 x Burger\n" + kBoldOff + kSize17 + "  ** goed doorbakken **\n" +
        kSize17 + "  + 1 x Bacon\n" + kSize0 + kSize0 + rule + "\n" + kInit + esc({29, 86, 66, 16});
    EXPECT_EQ(renderOrderTicket(payload), expected);
}

// One payload with the fragments its output must and must not contain. Positions are not compared,
// so where order matters the commands and texts are joined into one fragment.
struct RenderCase {
    const char* name;
    const char* payload;
    // A fragment also matches inside a longer text: "1 x Friet" occurs in "-1 x Friet". The case
    // with both signs therefore puts kBoldOn before the positive line, to prove that it stands on
    // its own.
    std::vector<QByteArray> present;
    std::vector<QByteArray> absent;
};

// Merging needs equal children as well as equal names. Burgers a, b and d each have one Bacon and
// one Ei, in varying order and once with the quantity as text, so they give 3 x Burger with 3 x
// Bacon and 3 x Ei. Burger c has another child and stays 1 x Burger. Where one burger has 1 x
// Bacon and the other 2 x Bacon, they stay apart too.
TEST(OrderTicketRendererTest, MergesLinesAndPrintsHeadersAsThePayloadAsks) {
    // Prices are right-aligned in 42 columns, or 21 at double size. "1 x Cola", 8 spaces and
    // "-3,50" make 8 + 8 + 5 = 21 and share a line. "2 x Kipsate groot 1" has 19 characters, so
    // 12,50 moves to the next line behind 16 spaces; that amount comes from grossTotalCents, which
    // wins over totalCents. In normal style 39 + 4 characters exceed 42, hence 38 spaces before
    // 3,50.
    const std::vector<RenderCase> cases = {
        {"equal lines merge",
         R"({"lines":[{"id":"a","name":"Friet","quantity":1},{"id":"b","name":"Friet","quantity":1}]})",
         {"2 x Friet\n"},
         {"1 x Friet"}},
        {"different remarks stay apart",
         R"({"lines":[{"id":"a","name":"Friet","quantity":1,"reasonText":"zout"},
                      {"id":"b","name":"Friet","quantity":1}]})",
         {"1 x Friet\n" + kBoldOff + kSize17 + "  ** zout **\n", "1 x Friet\n" + kBoldOff + kSize0},
         {"2 x Friet"}},
        {"negative and positive quantities stay apart",
         R"({"lines":[{"id":"a","name":"Friet","quantity":-1},{"id":"b","name":"Friet","quantity":1}]})",
         {"-1 x Friet\n", kBoldOn + "1 x Friet\n"},
         {"0 x Friet", " RETOUR "}},
        {"a merged article carries its children with the merged quantities",
         R"({"lines":[{"id":"a","name":"Burger","quantity":1},
                      {"id":"x","parentOrderLineId":"a","name":"Bacon","lineType":"option","quantity":1},
                      {"id":"x2","parentOrderLineId":"a","name":"Ei","lineType":"option","quantity":1},
                      {"id":"b","name":"Burger","quantity":1},
                      {"id":"y2","parentOrderLineId":"b","name":"Ei","lineType":"option","quantity":1},
                      {"id":"y","parentOrderLineId":"b","name":"Bacon","lineType":"option","quantity":"1"},
                      {"id":"d","name":"Burger","quantity":1},
                      {"id":"w","parentOrderLineId":"d","name":"Bacon","lineType":"option","quantity":1},
                      {"id":"w2","parentOrderLineId":"d","name":"Ei","lineType":"option","quantity":1},
                      {"id":"c","name":"Burger","quantity":1},
                      {"id":"z","parentOrderLineId":"c","name":"Extra","lineType":"modifier","quantity":1,
                       "reasonText":"veel"}]})",
         {"3 x Burger\n" + kBoldOff + kSize17 + "  + 3 x Bacon\n" + kSize17 + "  + 3 x Ei\n", "1 x Burger\n",
          "  + Extra - veel\n"},
         {"  + 1 x Bacon", "  + 1 x Ei", "  + 2 x"}},
        {"children of other quantities keep their articles apart",
         R"({"lines":[{"id":"a","name":"Burger","quantity":1},
                      {"id":"x","parentOrderLineId":"a","name":"Bacon","lineType":"option","quantity":1},
                      {"id":"b","name":"Burger","quantity":1},
                      {"id":"y","parentOrderLineId":"b","name":"Bacon","lineType":"option","quantity":2}]})",
         {"1 x Burger\n" + kBoldOff + kSize17 + "  + 1 x Bacon\n",
          "1 x Burger\n" + kBoldOff + kSize17 + "  + 2 x Bacon\n"},
         {"2 x Burger", "  + 3 x Bacon"}},
        {"a return gets the banner",
         R"({"trigger":"direct_sale","lines":[{"id":"a","name":"Cola","quantity":-1}]})",
         {kInvertOn + big(" RETOUR ")},
         {" GEANNULEERD "}},
        {"a cancellation gets its own banner only",
         R"({"trigger":"annulering","lines":[{"id":"a","name":"Cola","quantity":-1}]})",
         {kInvertOn + big(" GEANNULEERD ")},
         {" RETOUR "}},
        {"an addition",
         R"({"trigger":"bijboeking","lines":[{"id":"a","name":"Cola","quantity":1}]})",
         {big("BIJBESTELD")},
         {}},
        {"normal style: width 42 and normal size, children still double",
         R"({"articleStyle":"normaal","showPrices":true,"lines":[
             {"id":"a","name":"Frikandel speciaal met extra uitjes","quantity":1,"totalCents":350},
             {"id":"x","parentOrderLineId":"a","name":"Mayo","lineType":"option","quantity":1}]})",
         {kSize0 + kBoldOn + "1 x Frikandel speciaal met extra uitjes\n" + QByteArray(38, ' ') + "3,50\n",
          kSize17 + "  + 1 x Mayo\n"},
         {}},
        {"double width style",
         R"({"articleStyle":"dubbel_breed_vet","lines":[{"id":"a","name":"Cola","quantity":1}]})",
         {esc({29, 33, 16}) + kBoldOn + "1 x Cola\n"},
         {}},
        {"a price that does not fit goes on its own line",
         R"({"showPrices":true,"lines":[{"id":"a","name":"Kipsaté groot 1","quantity":2,"grossTotalCents":1250,
             "totalCents":99}]})",
         {"2 x Kipsate groot 1\n" + QByteArray(16, ' ') + "12,50\n"},
         {}},
        {"a price that fits shares the line",
         R"({"showPrices":true,"lines":[{"id":"a","name":"Cola","quantity":1,"totalCents":-350}]})",
         {"1 x Cola" + QByteArray(8, ' ') + "-3,50\n"},
         {}},
        {"a long sale id is cut to eight characters",
         R"({"saleId":"abcdefghij","lines":[]})",
         {"Ref: abcdefgh\n"},
         {"abcdefghi"}},
        {"a short sale id shows whole", R"({"saleId":"abcdefgh","lines":[]})", {"Ref: abcdefgh\n"}, {}},
        {"the top margin is capped at 10",
         R"({"topMarginLines":25,"lines":[]})",
         {kInit + QByteArray(10, '\n') + kLeft},
         {QByteArray(11, '\n')}},
        {"a negative top margin feeds nothing", R"({"topMarginLines":-3,"lines":[]})", {kInit + kLeft}, {}},
        {"the online header replaces order number and service mode",
         R"({"orderNumber":12,"serviceModeChosen":"take_away","online":{"soort":"bezorgen","label":"A7",
             "naam":"Jan","telefoon":"0612345678","bezorgOpmerking":"achterdeur","opmerking":"geen ui"},
             "lines":[]})",
         {kInvertOn + big(" BEZORGEN "), big("ZO SNEL MOGELIJK"), big("BON A7"),
          esc({29, 33, 1}) + kBoldOn + "Jan\n", "Tel. 0612345678\n", "Bezorging: achterdeur\n",
          "OPMERKING KLANT:\n" + esc({29, 33, 1}) + "geen ui\n"},
         {"ORDER: ", "AFHALEN"}},
        {"an online time chosen by the customer",
         R"({"online":{"soort":"afhalen","tijd":"2026-07-01T16:45:00Z","gekozenTijd":true},"lines":[]})",
         {big(" AFHALEN 18:45 "), "Tijdstip gekozen door de klant\n"},
         {"ZO SNEL"}},
        {"eating in is not printed at a table",
         R"({"tableNumber":3,"orderNumber":0,"serviceModeChosen":"eat_in","lines":[]})",
         {big("TAFEL: 3"), big("ORDER: 0")},
         {"HIER ETEN"}},
        {"taking away is printed at a table",
         R"({"tableNumber":3,"pagerNumber":"8","serviceModeChosen":"take_away","lines":[]})",
         {kInvertOn + big(" AFHALEN ") + esc({29, 66, 0}) + QByteArray(42, '-'), big("PAGER: 8")},
         {}},
        {"a weight line",
         R"({"lines":[{"id":"a","name":"Kaas","quantity":0.35,"isWeightLine":true}]})",
         {"0,350 kg x Kaas\n"},
         {}},
        {"red highlight around remarks and children",
         R"({"highlightStyle":"rood","lines":[{"id":"a","name":"Cola","quantity":1.5,"reasonText":"ijs"}]})",
         {"1.5 x Cola\n", esc({27, 114, 1}) + "  ** ijs **\n" + esc({27, 114, 0})},
         {}},
        {"an unparsable time and a text quantity",
         R"({"createdAt":"gisteren","lines":[{"id":"a","name":"Cola","quantity":"veel"}]})",
         {"0 x Cola\n"},
         {"Ref: "}},
    };
    for (const auto& c : cases) {
        // All cases fail on the same two lines, so the trace adds the name of the case.
        SCOPED_TRACE(c.name);
        // Odd numbers must not stop a ticket: the text quantity "1" counts as 1 and "veel" as 0,
        // order number 0 is still printed, a top margin of 25 becomes 10 line feeds and one of -3
        // becomes none.
        const QByteArray out = renderOrderTicket(QString::fromUtf8(c.payload));
        // contains() goes by the length of the QByteArray, so a fragment with a zero byte, such as
        // kSize0, is searched for in full.
        for (const auto& part : c.present)
            EXPECT_TRUE(out.contains(part)) << part.toStdString();
        for (const auto& part : c.absent)
            EXPECT_FALSE(out.contains(part)) << part.toStdString();
    }
}

// A JSON root that is no object gets the same message as text that is no JSON at all. An object in
// place of the lines array counts as missing lines, whereas the table above expects an empty array
// to print a ticket.
TEST(OrderTicketRendererTest, RefusesPayloadsWithoutLines) {
    const std::vector<std::pair<const char*, QString>> cases = {
        {"[1,2]", QStringLiteral("print.invalid_payload: Order ticket payload must be an object.")},
        {"not json", QStringLiteral("print.invalid_payload: Order ticket payload must be an object.")},
        {R"({"lines":{}})", QStringLiteral("print.invalid_payload: Order ticket lines missing.")},
    };
    for (const auto& [payload, message] : cases) {
        SCOPED_TRACE(payload);
        try {
            renderOrderTicket(QString::fromUtf8(payload));
            // Without this, a renderer that returns normally would pass, since the message is
            // compared only in the catch.
            ADD_FAILURE() << "no error";
        } catch (const PrintStateError& e) {
            EXPECT_EQ(e.text(), message);
        }
    }
}

TEST(OrderTicketRendererTest, RendersStoredOrderTicketDocuments) {
    const OrderTicketEscPosRenderer renderer;
    EXPECT_TRUE(renderer.canRenderType(QStringLiteral("order_ticket")));
    EXPECT_FALSE(renderer.canRenderType(QStringLiteral("receipt")));
    PrintDocumentEntry document;
    document.type = QStringLiteral("order_ticket");
    document.payloadJson = QStringLiteral(R"({"lines":[{"id":"a","name":"Cola","quantity":1}]})");
    // renderOrderTicket() takes no transport, so the comparison below expects the bytes not to
    // depend on the one given here.
    const PrintRenderPayload rendered = renderer.render(document, PrintTransport::network);
    EXPECT_EQ(rendered.contentType, QStringLiteral("application/vnd.escpos"));
    // Tying the class to the free function extends the layout checks above to stored documents
    // without repeating any bytes.
    EXPECT_EQ(rendered.bytes, renderOrderTicket(document.payloadJson));
}

} // namespace
} // namespace venquil::order_ticket_renderer_test
