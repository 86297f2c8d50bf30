/*
 * Checks the way of a report from payload to paper: the plain text built from the JSON, the bytes
 * a thermal printer gets for that text, and the messages shown about the outcome. devicePayload
 * supplies the report data and the tests change their own copy of it. The text builder turns it
 * into lines, which are compared with golden files or searched directly. For the byte tests,
 * reportDocument wraps a short text in a print document, which the renderer unpacks and encodes.
 * The golden files are the one thing the tests share.
 */
#include "core/use_cases/reporting/pos_report_plain_text.h"
#include "core/use_cases/reporting/report_print.h"
#include "core/use_cases/reporting/thermal_report_escpos_renderer.h"

#include "core/use_cases/report_commands/report_commands.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace venquil;

namespace report_text_and_render_test {

using B = PosReportPlainTextBuilder;

// A file that can't be opened gives a text with its name, so the comparison fails and shows which
// file is missing.
QString golden(const char* name) {
    QFile file(QStringLiteral(VENQUIL_TEST_GOLDEN_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing golden file %1>").arg(QLatin1String(name));
    return QString::fromUtf8(file.readAll());
}

// Writes the text beside the golden file when VENQUIL_WRITE_GOLDEN is set, for review after a change.
void expectGolden(const QString& text, const char* name) {
    // This is the same path golden() reads, so the old text is replaced and the comparison below
    // then passes with whatever was just written. A run with the variable set tells nothing about
    // the change until the files are compared by hand. The QFile goes out of scope at the end of
    // this block, which closes it and flushes the text before golden() opens it again.
    if (qEnvironmentVariableIsSet("VENQUIL_WRITE_GOLDEN")) {
        QFile file(QStringLiteral(VENQUIL_TEST_GOLDEN_DIR "/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    EXPECT_EQ(text.toStdString(), golden(name).toStdString());
}

// Parsed anew on each call, so a test can alter its copy freely. The data holds odd values on
// purpose: a blank brand line and one longer than the 40 characters of a line, an article sold by
// weight, negative rounding and deposit amounts, and a correction without a total.
Json devicePayload() {
    return Json::parse(R"({
      "tenantId":"tenant-1","locationId":"loc-1","deviceId":"D1","reportScope":"device",
      "generatedAt":"2026-03-01T22:00:00.000Z","periodStart":"2026-03-01T05:00:00.000Z",
      "periodEndExclusive":"2026-03-01T22:00:00.000Z","dagStartUur":0,
      "omzetExclCents":1000,"omzetBtwCents":210,"omzetInclCents":1210,"aantalVerkopen":1,"omzetTotaalCents":1210,
      "btwPerTarief":{"t21":{"displayName":"Hoog","percentLabel":"21%, incl.","grondslagExclCents":1000,"btwCents":210,"totaalInclCents":1210}},
      "omzetgroepTotalen":{"rg1":{"name":"Dranken","aantal":2.0,"exclCents":1000,"btwCents":210,"inclCents":1210}},
      "verkochteArtikelen":[{"productKey":"p1","name":"Cola","quantity":2.0,"exclCents":1000,"btwCents":210,"inclCents":1210},
                            {"productKey":"p2","name":"Kaas","quantity":1.25,"exclCents":500,"btwCents":45,"inclCents":545,"isWeightBased":true}],
      "betaalwijzeTotalenCents":{"cash":1210},"betaalwijzen":[{"paymentMethodId":"cash","name":"Contant","amountCents":1210}],
      "ladesaldo":[{"drawerKey":"pm:cash","name":"Contant","balanceCents":1210}],
      "unpaidTotalCents":0,"paidTotalCents":1210,"partiallyPaidTotalCents":0,"refundedTotalCents":0,"accountSalesTotalCents":0,
      "tipTotalCents":0,"changeTotalCents":0,"cashbackTotalCents":0,"roundingTotalCents":-2,
      "giftCardsIssuedCents":2500,"statiegeldCents":-150,"debiteurenontvangstenCents":0,"debiteurenontvangsten":[],
      "correctiesEnGebeurtenissen":{"retouren":{"label":"Retouren","count":1,"totalCents":-500},
        "annuleringen":{"label":"Annuleringen","count":2}},
      "perKanaal":[{"channel":"pos","name":"Kassa","aantalVerkopen":1,"inclCents":1210,"betaalwijzen":[],"artikelen":[]}],
      "geparkeerdeBonnen":{"aantal":1,"saldoInclCents":350,"teltMeeAlsOmzet":false,
        "openTafels":{"aantal":2,"saldoInclCents":4200,"oudsteGeopendOp":"2026-02-27T18:00:00.000Z","oudsteDagen":2,"teltMeeAlsOmzet":false}},
      "locationName":"Café de Hoek","deviceName":"Kassa 1","format":{"paperWidthMm":80,"charsPerLine":40},
      "header":{"brandLines":["Café de Hoek","  ","Dorpsstraat 1, 1234 AB Ergens aan de rivier"],"logoPath":null},
      "footer":{"brandLines":[],"logoPath":null}})");
}

TEST(PosReportPlainTextTest, GoldenReports) {
    expectGolden(B::build(QStringLiteral("Tussentijds rapport - geen afsluiting"), devicePayload(),
                          QStringLiteral("rep-x"), QStringLiteral("X-rapport"), false,
                          QStringLiteral("abc123")),
                 "report_x.txt");
    Json z = devicePayload();
    // The figures fit together: 10000 counted less 9000 expected is a variance of 1000, and 7000
    // to the safe plus 3000 kept is the 10000 counted.
    z["cashDrawerPeriodClose"] = {
        {"closedSessionId", "s1"},           {"openedSessionId", "s2"}, {"expectedClosingBalanceCents", 9000},
        {"countedBalanceCents", 10000},      {"varianceCents", 1000},   {"safeDropCents", 7000},
        {"retainedForNextPeriodCents", 3000}};
    expectGolden(B::build(_zVoetnoot(QStringLiteral("Kassa 3 was niet bereikbaar")), z,
                          QStringLiteral("rep-z"), QStringLiteral("Z-rapport"), true,
                          QStringLiteral("def456")),
                 "report_z.txt");
    Json location = devicePayload();
    location["reportScope"] = "locatie";
    // The pos channel has empty lists, so this one brings a payment and an article to cover those
    // lines too.
    location["perKanaal"].push_back(
        {{"channel", "kiosk"},
         {"name", "Kiosk"},
         {"aantalVerkopen", 3},
         {"inclCents", 900},
         {"betaalwijzen", {{{"name", "Pin"}, {"amountCents", 900}}}},
         {"artikelen", {{{"name", "Friet"}, {"quantity", 3}, {"inclCents", 900}}}}});
    // The register that is not closed has no count or amount, so its line has to be built without
    // them.
    location["perKassa"] =
        Json::parse(R"([{"label":"Kassa 1","afgesloten":true,"transactionCount":4,"grossCents":2110},
                                          {"label":"Kassa 2","afgesloten":false}])");
    // The four registers differ in what is known of them: a last number, a missing receipt, an
    // unknown journal with three missing, and a label with nothing else.
    location["journaalAanvulling"] = Json::parse(R"({"retouren":{"aantal":1,"bedragCenten":-500},
        "kasmutaties":{"aantal":2,"saldoCenten":1500},
        "perKassa":[{"label":"Kassa 1","laatsteVolgnummer":12},{"label":"Kassa 2","ontbrekend":1},
                    {"label":"Kassa 3","journaalOnbekend":true,"ontbrekend":3},{"label":"Kassa 4"}]})");
    expectGolden(B::build(QStringLiteral("Locatie-overzicht - geen fiscale Z"), location,
                          QStringLiteral("rep-l"), QStringLiteral("Locatierapport"), true),
                 "report_location.txt");
}

// "Top artikelen (… incl. BTW)" and a channel's articles are ordered by the amounts they show: a Pils of
// € 7,40 (€ 6,11 without VAT) above a Kroket of € 6,70 (€ 6,15 without VAT), though the payload lists the
// rows by the amounts without VAT; at most 15 (a channel 10) of the largest.
TEST(PosReportPlainTextTest, TopArticlesAreOrderedByTheAmountsTheyShow) {
    Json payload = devicePayload();
    Json articles = Json::array();
    articles.push_back({{"name", "Kroket"}, {"quantity", 2.0}, {"exclCents", 615}, {"inclCents", 670}});
    articles.push_back({{"name", "Pils"}, {"quantity", 2.0}, {"exclCents", 611}, {"inclCents", 740}});
    // Together with the two above this makes 18 articles, more than either limit. The amounts fall
    // by a cent each, from 545 down to 530, so the order among them is fixed.
    for (int i = 0; i < 16; ++i)
        articles.push_back({{"name", "Klein " + std::to_string(i)},
                            {"quantity", 1.0},
                            {"exclCents", 500 - i},
                            {"inclCents", 545 - i}});
    payload["verkochteArtikelen"] = articles;
    payload["perKanaal"][0]["artikelen"] = articles;
    // This channel lacks the payment and article lists altogether, so the build also runs with
    // those keys absent.
    payload["perKanaal"].push_back(
        {{"channel", "kiosk"}, {"name", "Kiosk"}, {"aantalVerkopen", 0}, {"inclCents", 0}});
    const QStringList lines =
        B::build(QString(), payload, QStringLiteral("rep-x"), QStringLiteral("X-rapport"), false).split('\n');
    // Gives the first word of the lines below a heading, so "Klein 0" comes back as "Klein". If
    // the heading is not found, indexOf gives -1 and the list stays empty.
    const auto section = [&](const QString& heading, int count) {
        QStringList names;
        const qsizetype at = lines.indexOf(heading);
        for (qsizetype i = at + 1; at >= 0 && i < lines.size() && names.size() < count; ++i)
            names << lines[i].trimmed().section(QLatin1Char(' '), 0, 0);
        return names;
    };
    const QStringList top = section(QStringLiteral("Top artikelen (max 15, incl. BTW):"), 16);
    // Stops the test when the section is missing, before the list is indexed below.
    ASSERT_GE(top.size(), 3);
    EXPECT_EQ(top[0], QStringLiteral("Pils"));
    EXPECT_EQ(top[1], QStringLiteral("Kroket"));
    EXPECT_EQ(top[2], QStringLiteral("Klein"));
    // The 15th of the top is the last shown; a channel shows ten.
    EXPECT_EQ(lines.filter(QStringLiteral("Klein 12")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("Klein 13")).size(), 0);
    const qsizetype kanaal = lines.indexOf(QStringLiteral("Per kanaal (incl. BTW):"));
    ASSERT_GE(kanaal, 0);
    // The channel's own line comes right after the heading, and having no payments to list, its
    // articles begin two lines below the heading.
    EXPECT_TRUE(lines[kanaal + 2].contains(QStringLiteral("Pils"))) << lines[kanaal + 2].toStdString();
    EXPECT_TRUE(lines[kanaal + 3].contains(QStringLiteral("Kroket"))) << lines[kanaal + 3].toStdString();
}

TEST(PosReportPlainTextTest, LineHelpers) {
    // No separator for thousands, cents padded to two digits, and a minus sign in front of the
    // whole amount.
    EXPECT_EQ(B::_centsToComma(123456), QStringLiteral("1234,56"));
    EXPECT_EQ(B::_centsToComma(5), QStringLiteral("0,05"));
    EXPECT_EQ(B::_centsToComma(-250), QStringLiteral("-2,50"));
    const Json text = "x";
    // A value that is not a number gives a dash instead of an amount.
    EXPECT_EQ(B::_money(&text), QStringLiteral("-"));
    EXPECT_EQ(B::_labelValue(QStringLiteral("a"), QStringLiteral("b"), 5), QStringLiteral("a   b"));
    // The two texts need six characters and the width is four. One space is kept between them and
    // the line runs over, so nothing is cut off.
    EXPECT_EQ(B::_labelValue(QStringLiteral("abc"), QStringLiteral("def"), 4), QStringLiteral("abc def"));
    // Widths from 17 to 63 are taken as they are; 16 and 64 lie just outside and fall back to 40.
    for (const auto& [width, expected] :
         std::vector<std::pair<int, int>>{{16, 40}, {17, 17}, {63, 63}, {64, 40}})
        EXPECT_EQ(B::_charsPerLine(Json{{"format", {{"charsPerLine", width}}}}), expected);
    const Json two = 2.0, half = 1.5, weight = 1.25;
    // A count drops needless decimals and keeps a point, while a weight has three decimals, a
    // comma and the unit.
    EXPECT_EQ(B::_formatQty(&two, false), QStringLiteral("2"));
    EXPECT_EQ(B::_formatQty(&half, false), QStringLiteral("1.5"));
    EXPECT_EQ(B::_formatQty(&weight, true), QStringLiteral("1,250 kg"));
    const Json three = 3, amount = 750;
    // The line fills its 40 characters: 24 for the name, 5 for the quantity and 11 for the amount,
    // both set to the right. "Bitter" takes 6, so 18 spaces follow.
    EXPECT_EQ(B::_nameQtyAmount(QStringLiteral("Bitter"), &three, &amount, 40),
              QStringLiteral("Bitter") + QString(18, QLatin1Char(' ')) + QStringLiteral("    3") +
                  QString(5, QLatin1Char(' ')) + QStringLiteral("€ 7,50"));
    // "een twee" is exactly eight characters and still fits. Runs of spaces, also at the ends,
    // count as a single break between words.
    EXPECT_EQ(B::_wrap(QStringLiteral("  een  twee drie "), 8),
              (QStringList{QStringLiteral("een twee"), QStringLiteral("drie")}));
    const Json unparsable = "morgen";
    // Text that is no date is shown as it stands, and a null pointer gives the dash.
    EXPECT_EQ(B::_dateTime(&unparsable), QStringLiteral("morgen"));
    EXPECT_EQ(B::_dateTime(nullptr), QStringLiteral("-"));
}

// Goes through the same function that makes the real print payload, so the renderer tests also
// cover the form in which text and structured data are packed. An empty text is accepted here and
// refused later, by the renderer.
PrintDocumentEntry reportDocument(const QString& plainText, Json structured = Json::object()) {
    PrintDocumentEntry document;
    document.id = QStringLiteral("doc");
    document.type = QStringLiteral("z_report");
    document.payloadJson = posReportPrintPayloadJson(QStringLiteral("z_report"), QStringLiteral("z"),
                                                     QStringLiteral("rep"), plainText, structured);
    return document;
}

TEST(ThermalReportEscPosRendererTest, BytesOfAReport) {
    const ThermalReportEscPosRenderer renderer;
    const QByteArray bytes =
        renderer
            .render(reportDocument(B::emphasisMarker() + QStringLiteral(" Z-rapport \nOmzet\n")),
                    PrintTransport::network)
            .bytes;
    // The marker sets the line apart: centring, double size and bold go on before "Z-rapport" and
    // off in reverse order after it, and the spaces around the words are gone. The lengths are
    // given because the codes that switch off contain zero bytes, at which a plain literal would
    // end.
    const QByteArray expected = QByteArray("\x1b\x40\x1b\x74\x13", 5) +
                                QByteArray("\x1b\x61\x01\x1d\x21\x11\x1b\x45\x01", 9) + "Z-rapport" +
                                QByteArray("\x1b\x45\x00\x1d\x21\x00\x1b\x61\x00", 9) + "\n" + "Omzet\n" +
                                "\n" + QByteArray("\x1d\x56\x42\x10", 4);
    EXPECT_EQ(bytes.toHex().toStdString(), expected.toHex().toStdString());

    const QByteArray builtIn =
        renderer.render(reportDocument(QStringLiteral("Café €")), PrintTransport::sunmiInternal).bytes;
    // The built-in printer gets no code page command, and the accent is dropped from the text
    // instead: "Café" becomes "Cafe".
    EXPECT_FALSE(builtIn.contains(QByteArray("\x1b\x74\x13", 3)));
    // The literal is in two parts because C, a, f and e are hex digits and would otherwise be read
    // as part of the \x40 escape. Two bytes and four letters make the length of 6.
    EXPECT_TRUE(builtIn.startsWith(QByteArray("\x1b\x40"
                                              "Cafe",
                                              6)));

    // The paper width in the payload decides the image width in dots: 384 for 58 mm and 512 for 80
    // mm.
    EXPECT_EQ(ThermalReportEscPosRenderer::_rasterWidthDots(
                  reportDocument(QStringLiteral("x"), {{"format", {{"paperWidthMm", 58}}}}).payloadJson),
              384);
    EXPECT_EQ(ThermalReportEscPosRenderer::_rasterWidthDots(
                  reportDocument(QStringLiteral("x"), {{"format", {{"paperWidthMm", 80}}}}).payloadJson),
              512);
}

TEST(ThermalReportEscPosRendererTest, InvalidPayloads) {
    const ThermalReportEscPosRenderer renderer;
    // Has an empty plain text, and its payload serves as the second case. The list below copies
    // that payload before the loop starts, so overwriting document.payloadJson in the first round
    // does not disturb it.
    PrintDocumentEntry document = reportDocument(QString());
    for (const auto& [payload, message] : std::vector<std::pair<QString, const char*>>{
             {QStringLiteral("[1]"), "print.invalid_payload: thermal report payload must be an object."},
             {document.payloadJson, "print.invalid_payload: thermal report requires non-empty plainText."}}) {
        document.payloadJson = payload;
        try {
            renderer.render(document, PrintTransport::network);
            // Reached when render accepts the payload; without it, a missing exception would let
            // the test pass.
            ADD_FAILURE() << message;
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST(Cp858Test, AccentsPrintAndEveryByteMatchesTheCodePage) {
    EXPECT_EQ(encodeCp858(QStringLiteral("Café")).toHex(), QByteArray("43616682"));
    EXPECT_EQ(encodeCp858(QStringLiteral("ëïüöç€")).toHex(), QByteArray("898b819487d5"));
    // The dash and the curly quote have a plain form and get it. The control character and the
    // Chinese one have none, and each becomes a question mark.
    EXPECT_EQ(encodeCp858(QStringLiteral("— ’\x01") + QChar(0x4E2D)), QByteArray("- '??"));
    // This character takes two QChars in UTF-16 yet must give one question mark, so the encoder
    // has to work by code point.
    EXPECT_EQ(encodeCp858(QString::fromUcs4(U"\U0001F600")), QByteArray("?"));
    // The published code page, byte by byte.
    QFile file(QStringLiteral(VENQUIL_TEST_GOLDEN_DIR "/cp858_upper_half.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    int lines = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        ++lines;
        // A line has the byte as two hex digits, a separator, and the code point in hex from the
        // fourth character on.
        const unsigned char byte = static_cast<unsigned char>(line.left(2).toInt(nullptr, 16));
        const char32_t cp = static_cast<char32_t>(line.mid(3).toInt(nullptr, 16));
        EXPECT_EQ(cp858CodePoint(byte), cp) << line.toStdString();
        // Encoding the code point must lead back to the same byte, so the two directions can't
        // drift apart.
        EXPECT_EQ(encodeCp858(QString::fromUcs4(&cp, 1)), QByteArray(1, static_cast<char>(byte)))
            << line.toStdString();
    }
    // The bytes 0x80 to 0xFF are 128 in number. Without this count, an empty or shortened file
    // would pass the loop above.
    EXPECT_EQ(lines, 128);
}

TEST(ReportPrintTextsTest, SnacksAndFriendlyDetails) {
    using K = ThermalReportPrintObserveKind;
    // The first argument chooses between the Z and the X wording.
    EXPECT_EQ(thermalReportSnackAfterObserve(true, {K::printed, {}}),
              QStringLiteral("Z-rapport opgeslagen en afgedrukt."));
    EXPECT_EQ(thermalReportSnackAfterObserve(false, {K::noPrintJob, {}}),
              QStringLiteral("X-rapport opgeslagen."));
    // The message says first that the report itself is stored, as a failed print does not undo it,
    // and leaves the technical detail out.
    EXPECT_EQ(
        thermalReportSnackAfterObserve(true, {K::failed, QStringLiteral("PRINT.TARGET_NOT_CONFIGURED: x")}),
        QStringLiteral(
            "Rapport is veilig opgeslagen, maar niet geprint. Controleer Print Management of probeer "
            "opnieuw via Rapport printjournaal."));
    EXPECT_TRUE(thermalReportSnackAfterObserve(true, {K::stillPending, {}})
                    .contains(QStringLiteral("afgerond — zie")));
    // The code is recognised inside a longer text, here with another word in front of it.
    EXPECT_EQ(thermalReportPrintFriendlyDetail(QStringLiteral("timeout print.hash_mismatch")),
              QStringLiteral("Afdrukdata komt niet overeen met het journaal (hash-mismatch)."));
    // With no detail at all there is still a sentence to show.
    EXPECT_EQ(thermalReportPrintFriendlyDetail(std::nullopt), QStringLiteral("Onbekende printfout."));
    EXPECT_EQ(thermalReportPrintFriendlyDetail(QStringLiteral("print.target_not_configured")),
              QStringLiteral("Geen rapportprinter ingesteld (Printers & apparaten → Rapporten printen op)."));
    EXPECT_EQ(thermalReportPrintFriendlyDetail(QStringLiteral("SocketException: refused")),
              QStringLiteral("Printer niet bereikbaar (netwerk)."));
}

} // namespace report_text_and_render_test
