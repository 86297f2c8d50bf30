/*
 * Checks how an online order becomes a printed ticket and a kitchen header. An order detail is
 * first turned into a JSON payload, and a separate step renders that payload into ESC/POS bytes,
 * so the renderer sees nothing but the JSON. Some tests follow the whole path from a sample
 * delivery; others give the renderer handwritten JSON to reach defaults, odd values and wrong
 * types. The expected tickets are put together byte by byte from the printer commands below, which
 * makes the order of the commands part of the check.
 */
#include "core/online/online_order_ticket.h"

#include "core/printing/escpos_raster.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace venquil;

namespace online_order_ticket_test {

namespace {

// The lengths are spelled out because some of these commands end in a zero byte. Without a length,
// QByteArray would stop at that byte and drop it.
const QByteArray kInit("\x1B\x40", 2);
const QByteArray kCentre("\x1B\x61\x01", 3);
const QByteArray kLeft("\x1B\x61\x00", 3);
const QByteArray kRight("\x1B\x61\x02", 3);
const QByteArray kBig("\x1D\x21\x11", 3);
// Doubles the height only, so a tall row still holds 40 characters and row() can pad the total
// like the others. kBig doubles the width as well.
const QByteArray kTall("\x1D\x21\x01", 3);
const QByteArray kNormal("\x1D\x21\x00", 3);
const QByteArray kBoldOn("\x1B\x45\x01", 3);
const QByteArray kBoldOff("\x1B\x45\x00", 3);
const QByteArray kFeedCut = QByteArray(4, '\n') + QByteArray("\x1D\x56\x42\x10", 4);
// 40 is also the width the renderer uses when the payload gives none, so handwritten payloads
// without "charsPerLine" can be compared with this separator.
const QByteArray kSeparator = QByteArray(40, '-') + '\n';

QByteArray line(const QByteArray& text) {
    return text + '\n';
}

// An amount row on 40 characters whose label fits.
QByteArray row(const QByteArray& label, const QByteArray& amount, bool bold = false) {
    // "Subtotaal" (9) and "15,00" (5) leave 26 spaces. The count is in bytes, so the label must be
    // plain ASCII, and label plus amount must stay below 40. A normal row starts with bold off as
    // well, which puts that command on both sides of it.
    return (bold ? kBoldOn : kBoldOff) + label + QByteArray(40 - label.size() - amount.size(), ' ') + amount +
           '\n' + kBoldOff;
}

QByteArray render(const char* payload) {
    // The JSON is parsed before the renderer is called, so a typing error in a test payload shows
    // up as a parse error and not as a result of the renderer.
    return renderOnlineBestelbon(Json::parse(payload));
}

// Payment, customer and time stay at their defaults. Only what decides the label is set: the
// fulfilment, the sequence number and the public code.
OnlineOrderSummary summary(const char* fulfillment, std::optional<qint64> seqNo) {
    OnlineOrderSummary s;
    s.id = QStringLiteral("online-1");
    s.publicCode = QStringLiteral("K3F9");
    s.fulfillmentType = QString::fromLatin1(fulfillment);
    s.seqNo = seqNo;
    return s;
}

// A prepaid delivery: two pizzas with an option and a note, fee, discount and tip.
OnlineOrderDetail deliveryOrder() {
    OnlineOrderDetail d;
    d.summary = summary("delivery", 7);
    d.summary.paymentMode = QStringLiteral("online_prepaid");
    d.summary.paymentStatus = QStringLiteral("paid");
    d.summary.customerName = QStringLiteral("Jan Jansen 🍕");
    d.summary.customerPhone = QStringLiteral("0612345678");
    // 1500 - 100 + 250 + 50 = 1700, the same sum as the rows on the ticket.
    d.summary.totalCents = 1700;
    // Stored in UTC. Tickets show local time, which is two hours later on this date, hence the
    // 18:05 in the expected texts.
    d.summary.promisedTime = QDateTime(QDate(2024, 5, 1), QTime(16, 5), Qt::UTC);
    d.summary.requestedTimeMode = QStringLiteral("scheduled");
    OnlineOrderLine pizza;
    pizza.productId = QStringLiteral("pizza");
    pizza.name = QStringLiteral("Pizza Margherita + extra kaas");
    pizza.quantity = 2;
    pizza.unitPriceCents = 750;
    pizza.lineTotalCents = 1500;
    pizza.note = QStringLiteral(" zonder ui ");
    pizza.baseName = QStringLiteral("Pizza Margherita");
    // 600 + 150 = 750, the unit price, so the line splits: the ticket shows the base name with the
    // option below it instead of the combined name.
    pizza.baseUnitPriceCents = 600;
    pizza.options = {{QStringLiteral("extra kaas"), 150, QStringLiteral("kaas")}};
    d.lines = {pizza};
    d.subtotalCents = 1500;
    d.discountCents = 100;
    d.deliveryFeeCents = 250;
    d.tipCents = 50;
    // The spaces around this note, the street line and the other notes show where text is trimmed:
    // the kitchen header does it at once, the payload keeps them and the renderer removes them.
    d.customerNote = QStringLiteral(" Bel aan bij de buren, € gepast ");
    d.deliveryAddress = QStringLiteral("Dorpsstraat 1, 1234 AB Ergens");
    d.deliveryStreetLine = QStringLiteral(" Dorpsstraat 1 ");
    d.deliveryPostalLine = QStringLiteral("1234 AB Ergens");
    d.deliveryNote = QStringLiteral(" achterom ");
    return d;
}

} // namespace

TEST(OnlineOrderTicketTest, LabelsByFulfilmentAndSequenceNumber) {
    // Without a sequence number the label falls back on the public code behind a "#". With a
    // number, a delivery gets a B and the other types tested, eating in included, get an A.
    EXPECT_EQ(onlineBonLabel(summary("delivery", std::nullopt)), QStringLiteral("#K3F9"));
    EXPECT_EQ(onlineBonLabel(summary("delivery", 7)), QStringLiteral("B7"));
    EXPECT_EQ(onlineBonLabel(summary("pickup", 12)), QStringLiteral("A12"));
    EXPECT_EQ(onlineBonLabel(summary("eat_in", 12)), QStringLiteral("A12"));
}

TEST(OnlineOrderTicketTest, KitchenHeaderOfADeliveryAndOfAnEatInOrder) {
    const OnlineOrderDetail delivery = deliveryOrder();
    // The JSON is compared as text, so the order of the keys counts and not just their values.
    EXPECT_EQ(
        onlineWerkbonKop(delivery).dump(),
        R"({"soort":"bezorgen","label":"B7","tijd":"2024-05-01T16:05:00.000Z","gekozenTijd":true,)"
        R"("naam":"Jan Jansen 🍕","adres":"Dorpsstraat 1","postcodePlaats":"1234 AB Ergens",)"
        R"("telefoon":"0612345678","bezorgOpmerking":"achterom","opmerking":"Bel aan bij de buren, € gepast"})");

    // Without a street line the whole address stands in for it.
    OnlineOrderDetail wholeAddress = deliveryOrder();
    // Blank counts as absent here: two spaces are enough to switch to the whole address.
    wholeAddress.deliveryStreetLine = QStringLiteral("  ");
    EXPECT_EQ(onlineWerkbonKop(wholeAddress)["adres"], "Dorpsstraat 1, 1234 AB Ergens");

    // Starts from the delivery, so address, phone and delivery note are still filled in. They must
    // not reach the header of an order that is not delivered.
    OnlineOrderDetail eatIn = deliveryOrder();
    eatIn.summary.fulfillmentType = QStringLiteral("eat_in");
    eatIn.summary.seqNo = 12;
    // A missing time and a blank name leave their keys out altogether. This differs from the
    // ticket payload, which writes null for an absent value.
    eatIn.summary.promisedTime.reset();
    eatIn.summary.requestedTimeMode = QStringLiteral("asap");
    eatIn.summary.customerName = QStringLiteral("  ");
    EXPECT_EQ(
        onlineWerkbonKop(eatIn).dump(),
        R"({"soort":"afhalen","label":"A12","gekozenTijd":false,"opmerking":"Bel aan bij de buren, € gepast"})");
}

TEST(OnlineOrderTicketTest, HeaderTimeIsLocalHoursAndMinutes) {
    // The same rule gives two hours of difference in May and one in January, so the conversion has
    // to follow daylight saving time. The test expects local time as kept in the Netherlands.
    EXPECT_EQ(onlineKopTijd(Json{{"tijd", "2024-05-01T16:05:00Z"}}), QStringLiteral("18:05"));
    EXPECT_EQ(onlineKopTijd(Json{{"tijd", "2024-01-15T08:05:00.000Z"}}), QStringLiteral("09:05"));
    EXPECT_EQ(onlineKopTijd(Json{{"tijd", "straks"}}), std::nullopt);
    // Values that are no time text, and even a header that is no object, give an empty result
    // instead of an exception. The ticket renderer is stricter and throws on a number as time.
    EXPECT_EQ(onlineKopTijd(Json{{"tijd", 1714579500}}), std::nullopt);
    EXPECT_EQ(onlineKopTijd(Json{{"soort", "afhalen"}}), std::nullopt);
    EXPECT_EQ(onlineKopTijd(Json::array()), std::nullopt);

    // The short text joins the parts with a dot between them. The customer name is in the header
    // but not in this text.
    EXPECT_EQ(onlineKopKorteTekst(onlineWerkbonKop(deliveryOrder())),
              QStringLiteral("Bezorgen 18:05 · Dorpsstraat 1 · 1234 AB Ergens · tel 0612345678 · achterom · "
                             "Opmerking: Bel aan bij de buren, € gepast"));
}

TEST(OnlineOrderTicketTest, PayloadAsTheRegisterStoresIt) {
    // The note keeps its spaces and the time stays in UTC; both are adapted only while printing.
    // The line carries the base name with the full unit price of 750, and its options are names
    // without prices, so nothing in the payload should add option prices again.
    EXPECT_EQ(
        onlineBestelbonPayload(deliveryOrder(), QStringLiteral("Brasserie Zoë"), QStringLiteral("/logo.png"),
                               QStringLiteral("vqnet__bar__rcpt"))
            .dump(),
        R"({"docKind":"counter","showPrices":true,"shopName":"Brasserie Zoë","logoPath":"/logo.png",)"
        R"("charsPerLine":40,"publicCode":"K3F9","orderLabel":"B7","fulfillmentType":"delivery",)"
        R"("promisedTime":"2024-05-01T16:05:00.000Z","customerName":"Jan Jansen 🍕",)"
        R"("customerPhone":"0612345678","deliveryAddress":"Dorpsstraat 1, 1234 AB Ergens",)"
        R"("paymentMode":"online_prepaid","paymentPaid":true,"customerNote":" Bel aan bij de buren, € gepast ",)"
        R"("subtotalCents":1500,"discountCents":100,"deliveryFeeCents":250,"tipCents":50,"totalCents":1700,)"
        R"("lines":[{"name":"Pizza Margherita","quantity":2,"unitPriceCents":750,"lineTotalCents":1500,)"
        R"("note":" zonder ui ","options":["extra kaas"]}],"targetId":"vqnet__bar__rcpt"})");

    // No logo, time, phone or notes: nulls; a line that does not split keeps its name and has no options.
    OnlineOrderDetail plain = deliveryOrder();
    plain.summary.promisedTime.reset();
    plain.summary.customerPhone.reset();
    plain.customerNote.reset();
    plain.deliveryAddress.reset();
    // 700 + 150 = 850 and not 750, so the line no longer splits. The "options" key is then left
    // out entirely, while the absent note is written as null.
    plain.lines[0].baseUnitPriceCents = 700;
    plain.lines[0].note.reset();
    const Json payload = onlineBestelbonPayload(plain, QString(), std::nullopt, QStringLiteral("t"));
    EXPECT_TRUE(payload["logoPath"].is_null());
    EXPECT_TRUE(payload["promisedTime"].is_null());
    EXPECT_TRUE(payload["customerPhone"].is_null());
    EXPECT_TRUE(payload["deliveryAddress"].is_null());
    EXPECT_TRUE(payload["customerNote"].is_null());
    EXPECT_EQ(
        payload["lines"].dump(),
        R"([{"name":"Pizza Margherita + extra kaas","quantity":2,"unitPriceCents":750,"lineTotalCents":1500,)"
        R"("note":null}])");
}

TEST(OnlineOrderTicketTest, PrintsAPrepaidDeliveryTicket) {
    const Json payload = onlineBestelbonPayload(deliveryOrder(), QStringLiteral("Brasserie Zoë"),
                                                std::nullopt, QStringLiteral("t"));
    QByteArray expected = kInit + kCentre + line("Brasserie Zoe");
    // The order label is printed inside the big, bold block and only the alignment changes in
    // between. Size and bold go back to normal after it.
    expected += kBig + kBoldOn + line("BEZORGEN") + kRight + line("B7") + kNormal + kBoldOff;
    expected += kCentre + kTall + line("Bezorgen om 18:05") + kNormal;
    expected += kLeft + kSeparator;
    // The name is bold and the phone is not. The emoji becomes a single question mark, although it
    // takes two UTF-16 units in a QString.
    expected += kBoldOn + line("Jan Jansen ?") + kBoldOff + line("Tel: 0612345678");
    // The payload has only the whole address, not the separate street and postal lines of the
    // order. The renderer divides it at the comma and indents both parts by two spaces.
    expected +=
        line("Bezorgadres:") + kBoldOn + line("  Dorpsstraat 1") + line("  1234 AB Ergens") + kBoldOff;
    expected += kBoldOn + line("BETAALD (online)") + kBoldOff + kSeparator;
    // The amount is the line total, 2 x 7,50, and it already includes the option, so the option
    // row shows no price.
    expected += row("2 x Pizza Margherita", "15,00") + line("   + extra kaas") + line("   > zonder ui");
    // The discount is stored as a positive 100 and gets its minus sign, followed by a space, from
    // the renderer. A negative line amount is written differently, with the minus directly before
    // the digits.
    expected += kSeparator + row("Subtotaal", "15,00") + row("Korting", "- 1,00") +
                row("Bezorgkosten", "2,50") + row("Fooi", "0,50") + kTall + row("TOTAAL", "17,00", true) +
                kNormal;
    // The euro sign takes three letters on paper, and the spaces around the note are gone.
    expected +=
        kSeparator + line("Opmerking:") + kBoldOn + line("Bel aan bij de buren, EUR gepast") + kBoldOff;
    expected += kFeedCut;
    EXPECT_EQ(renderOnlineBestelbon(payload), expected);
}

TEST(OnlineOrderTicketTest, AnEmptyPayloadPrintsTheDefaults) {
    // No fulfilment type means pickup, and no payment state means unpaid. The name line is printed
    // even when it is empty, but the shop name, label and time leave no trace.
    QByteArray expected = kInit + kCentre + kBig + kBoldOn + line("AFHALEN") + kNormal + kBoldOff;
    expected += kLeft + kSeparator + kBoldOn + line("") + kBoldOff;
    expected += kBoldOn + line("NOG TE BETALEN (bij afhalen)") + kBoldOff + kSeparator;
    // The separator above the lines and the one below them follow each other directly, as there
    // are no lines. Subtotal and total are printed at 0,00, so prices are on by default.
    expected +=
        kSeparator + row("Subtotaal", "0,00") + kTall + row("TOTAAL", "0,00", true) + kNormal + kFeedCut;
    EXPECT_EQ(render("{}"), expected);
    // Nulls read as absent.
    EXPECT_EQ(
        render(R"({"docKind":null,"showPrices":null,"charsPerLine":null,"lines":null,"totalCents":null,)"
               R"("promisedTime":null,"orderLabel":null,"publicCode":null})"),
        expected);
}

TEST(OnlineOrderTicketTest, WithoutPricesLinesAreBoldAndTotalsAreLeftOut) {
    // The list mixes good and odd entries. A blank option and a null are skipped, the number 5 is
    // printed as text, and an entry that is no object is passed over without an error.
    const QByteArray bytes = render(
        R"({"docKind":"kitchen","orderLabel":"A12","promisedTime":"2024-05-01T16:05:00Z","totalCents":900,)"
        R"("lines":[{"name":"Friet","quantity":3,"lineTotalCents":900,"options":["mayo"," ",null,5]},)"
        R"("geen regel",{"quantity":1.5}]})");
    QByteArray expected = kInit + kCentre + kBig + kBoldOn + line("AFHALEN") + kRight + line("A12") +
                          kNormal + kBoldOff + kCentre + kTall + line("Klaar om 18:05") + kNormal;
    expected += kLeft + kSeparator + kBoldOn + line("") + kBoldOff;
    expected += kBoldOn + line("NOG TE BETALEN (bij afhalen)") + kBoldOff + kSeparator;
    expected += kBoldOn + line("3 x Friet") + kBoldOff + line("   + mayo") + line("   + 5");
    // A line without a name still prints its quantity, and a fraction keeps its decimal point. The
    // cut follows directly: the separator above the totals disappears together with the totals.
    expected += kBoldOn + line("1.5 x ") + kBoldOff + kFeedCut;
    EXPECT_EQ(bytes, expected);

    // "showPrices" holds over the document kind.
    EXPECT_TRUE(render(R"({"docKind":"kitchen","showPrices":true})").contains("TOTAAL"));
    // The reverse of the case above: no document kind, which would normally print prices, but an
    // explicit false.
    EXPECT_FALSE(render(R"({"showPrices":false})").contains("Subtotaal"));
}

TEST(OnlineOrderTicketTest, AmountRowsCutTheLabelOnlyWhenThereIsRoom) {
    const QByteArray wide = render(
        R"({"lines":[{"name":"Extra grote familiepizza met alles erop en eraan","lineTotalCents":123450}]})");
    // The amount "1234,50" takes 7 of the 40 characters and one space goes before it, so 32 are
    // left for the label. "1 x Extra grote familiepizza met" is exactly 32 long; the rest is cut
    // off. The quantity is absent and counts as 1.
    EXPECT_TRUE(wide.contains(kBoldOff + "1 x Extra grote familiepizza met 1234,50\n" + kBoldOff));

    // An amount that leaves one character or less: the label stays whole, one space before the amount.
    const QByteArray narrow =
        render(R"({"charsPerLine":8,"lines":[{"name":"Cola","lineTotalCents":123450}]})");
    // 8 - 7 leaves one character, too little for a label. The row becomes 16 characters, wider
    // than the ticket, so that neither the name nor the amount is lost.
    EXPECT_TRUE(narrow.contains(kBoldOff + "1 x Cola 1234,50\n" + kBoldOff));
    // Together with the next check this proves a separator of exactly 8 dashes: 8 are present, 9
    // in a row are not. The check for 255 works the same way.
    EXPECT_TRUE(narrow.contains(QByteArray(8, '-') + '\n'));
    EXPECT_FALSE(narrow.contains(QByteArray(9, '-')));
    // A width beyond any paper is held to 255 characters instead of filling memory with dashes.
    const QByteArray huge = render(R"({"charsPerLine":2000000000})");
    EXPECT_TRUE(huge.contains(QByteArray(255, '-') + '\n'));
    EXPECT_FALSE(huge.contains(QByteArray(256, '-')));

    const QByteArray negative = render(R"({"lines":[{"name":"Retour","lineTotalCents":-5}]})");
    // Dividing -5 by 100 gives 0 whole euros, which has no sign. The minus must therefore be
    // written separately, or the amount would read 0,05.
    EXPECT_TRUE(negative.contains(row("1 x Retour", "-0,05")));
}

TEST(OnlineOrderTicketTest, TotalsRowsAppearOnlyWhenNotZero) {
    const QByteArray some =
        render(R"({"discountCents":250,"deliveryFeeCents":0,"tipCents":0,"subtotalCents":0})");
    // The subtotal is the exception: it is printed even at 0, whereas discount, fee and tip
    // disappear.
    EXPECT_TRUE(some.contains(row("Subtotaal", "0,00")));
    EXPECT_TRUE(some.contains(row("Korting", "- 2,50")));
    EXPECT_FALSE(some.contains("Bezorgkosten"));
    EXPECT_FALSE(some.contains("Fooi"));
    EXPECT_FALSE(render(R"({"discountCents":0})").contains("Korting"));
}

TEST(OnlineOrderTicketTest, PaymentStateAndLabelFallback) {
    struct Case {
        const char* payload;
        const char* state;
    };
    // Being paid wins over the payment mode. For an unpaid order either pay on delivery or a
    // delivery type is enough for "bij bezorging", even when the two disagree; what remains is
    // paid at pickup.
    const std::vector<Case> cases{
        {R"({"paymentPaid":true,"paymentMode":"pay_on_delivery"})", "BETAALD (online)"},
        {R"({"paymentMode":"pay_on_delivery"})", "NOG TE BETALEN (bij bezorging)"},
        {R"({"fulfillmentType":"delivery","paymentMode":"pay_at_pickup"})", "NOG TE BETALEN (bij bezorging)"},
        {R"({"fulfillmentType":"eat_in","paymentMode":"pay_at_pickup"})", "NOG TE BETALEN (bij afhalen)"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(render(c.payload).contains(kBoldOn + line(c.state) + kBoldOff)) << c.payload;

    EXPECT_TRUE(render(R"({"publicCode":"K3F9"})").contains(kRight + line("#K3F9")));
    // In these tickets right alignment is used for the label alone, so the absence of that command
    // shows that no label was printed.
    EXPECT_FALSE(render(R"({"publicCode":""})").contains(kRight));
    // An empty label is not the same as an absent one: it is taken as it is and keeps the public
    // code from standing in.
    EXPECT_FALSE(render(R"({"publicCode":"K3F9","orderLabel":""})").contains(kRight));
    // An unparsable time leaves the time block out; a delivery without address has no address block.
    const QByteArray noTime = render(R"({"fulfillmentType":"delivery","promisedTime":"vanavond"})");
    // The time line reads "Bezorgen om" or "Klaar om", so this fragment covers both wordings.
    EXPECT_FALSE(noTime.contains(" om "));
    EXPECT_FALSE(noTime.contains("Bezorgadres:"));
    // The address of a pickup order is not printed.
    EXPECT_FALSE(render(R"({"deliveryAddress":"Dorpsstraat 1"})").contains("Dorpsstraat"));
}

TEST(OnlineOrderTicketTest, TextBecomesPlainAscii) {
    const QByteArray bytes = render(
        R"({"shopName":"Brasserie Zoë € Ærø ÝŒ “x” ßñç","customerName":"Ünal 😀😀","lines":[{"name":"Crème brûlée\tx"}]})");
    // Common accented letters lose their accent, ß becomes two letters and € becomes EUR.
    // Characters without a replacement, such as Æ, Ý and curly quotes, become one question mark
    // each, so text stays readable but its length can change. The row padding depends on the
    // length after this step.
    EXPECT_TRUE(bytes.contains(line("Brasserie Zoe EUR ?ro ?? ?x? ssnc")));
    EXPECT_TRUE(bytes.contains(line("Unal ??")));
    // A tab also becomes a question mark. Passed through, it would make the printer jump and upset
    // the columns.
    EXPECT_TRUE(bytes.contains("1 x Creme brulee?x"));
    // Holds for the printer commands in this ticket as well as the text. The payload has no logo,
    // whose raster bytes could be higher. ASSERT stops at the first bad byte instead of reporting
    // each one.
    for (const char byte : bytes)
        ASSERT_LT(static_cast<unsigned char>(byte), 0x80);
}

TEST(OnlineOrderTicketTest, PrintsTheLogoWhenItCanBeRead) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QImage image(16, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    ASSERT_TRUE(image.save(path));
    // The expected raster comes from the helper itself, so this test is about where the logo is
    // placed and not about how an image is encoded.
    const auto raster = buildEscPosRasterFromImageFile(path, 512);
    ASSERT_TRUE(raster);

    // The spaces around the path must be trimmed, or the file would not be found.
    const Json withLogo{{"logoPath", QStringLiteral("  ") + path + QStringLiteral(" ")}};
    // After the raster the alignment goes to the left for an empty line and then back to the
    // centre. No shop name is given, so the big heading follows at once.
    EXPECT_TRUE(renderOnlineBestelbon(withLogo).startsWith(kInit + kCentre + *raster + kLeft + "\n" +
                                                           kCentre + kBig));
    const Json missing{{"logoPath", dir.filePath(QStringLiteral("weg.png"))}};
    // A logo that cannot be read does not stop the ticket: the bytes are the same as without a
    // logo path.
    EXPECT_EQ(renderOnlineBestelbon(missing), render("{}"));
}

TEST(OnlineOrderTicketTest, WrongTypesFailTheRender) {
    // Null reads as absent, but a value of the wrong type is refused instead of converted. The
    // whole number 18446744073709551615 is refused too, because it does not fit in a signed 64-bit
    // amount. A fraction is wrong for an amount or a width, though a quantity may have one.
    const std::vector<const char*> payloads{
        R"([])",
        R"("tekst")",
        R"({"charsPerLine":"40"})",
        R"({"charsPerLine":40.5})",
        R"({"showPrices":"ja"})",
        R"({"paymentPaid":1})",
        R"({"shopName":5})",
        R"({"promisedTime":1714579500})",
        R"({"totalCents":"17,00"})",
        R"({"discountCents":18446744073709551615})",
        R"({"lines":{}})",
        R"({"lines":[{"name":5}]})",
        R"({"lines":[{"quantity":"2"}]})",
        R"({"lines":[{"lineTotalCents":1.5}]})",
        R"({"lines":[{"note":[]}]})",
    };
    for (const char* payload : payloads)
        EXPECT_THROW(render(payload), std::invalid_argument) << payload;
    // A whole number written as a fraction is still a whole number; "options" that are no list are ignored.
    EXPECT_NO_THROW(render(R"({"charsPerLine":40.0,"lines":[{"options":"kaas"}]})"));
}

TEST(OnlineOrderTicketTest, RendererOfOnlineOrderTicketDocuments) {
    const OnlineOrderBonEscPosRenderer renderer;
    EXPECT_TRUE(renderer.canRenderType(QStringLiteral("online_order_ticket")));
    EXPECT_FALSE(renderer.canRenderType(QStringLiteral("receipt")));

    // The members are filled by position, so the order of the fields matters. The fourth is the
    // payload as JSON text, which the renderer parses itself.
    const PrintDocumentEntry document{QStringLiteral("doc-1"), QStringLiteral("online_order_ticket"),
                                      QStringLiteral("online-1"), QStringLiteral(R"({"publicCode":"K3F9"})"),
                                      QDateTime()};
    const PrintRenderPayload payload = renderer.render(document, PrintTransport::network);
    EXPECT_EQ(payload.contentType, QStringLiteral("application/vnd.escpos"));
    // The class adds nothing to the bytes: it gives what the plain function gives for the same
    // payload.
    EXPECT_EQ(payload.bytes, render(R"({"publicCode":"K3F9"})"));

    PrintDocumentEntry broken = document;
    broken.payloadJson = QStringLiteral("{niet json");
    // Text that is no JSON fails in the parser, so the exception type is left open. The wrong type
    // below does parse and must keep the renderer's own std::invalid_argument on its way out.
    EXPECT_ANY_THROW(renderer.render(broken, PrintTransport::network));
    broken.payloadJson = QStringLiteral(R"({"charsPerLine":"veertig"})");
    EXPECT_THROW(renderer.render(broken, PrintTransport::network), std::invalid_argument);
}

} // namespace online_order_ticket_test
