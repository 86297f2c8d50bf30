// The product import: reading a file into rows, guessing the columns, checking rows against a location's
// revenue groups, VAT rates and products (the reference read from a real database file) and the saves the
// accepted rows become.

#include "core/use_cases/article_management/product_import.h"

#include "article_test_support.h"
#include "support/qstring_print.h"
#include "support/temp_database.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace product_import_test {

using namespace venquil::article_test;

namespace {

using F = ImportTargetField;

// Reads bytes the test expects to be valid. An error is reported with its text but does not stop
// the test: the caller gets an empty file, so its own comparisons fail too.
ProductImportFile fileOf(const QByteArray& bytes) {
    const ProductImportRead read = readProductImportFile(bytes);
    EXPECT_FALSE(read.error.has_value()) << read.error.value_or(QString()).toStdString();
    return read.file.value_or(ProductImportFile{});
}

TEST(ProductImportTest, HeaderGuessesIgnoreCaseAndBlanks) {
    struct Case {
        F field;
        const char* header;
        bool matches;
    };
    // The whole header has to equal a known name, apart from case and the blanks around it.
    // "Artikelnaam" passes but "Artikel" does not, and "EAN" passes but "ean13" does not.
    const Case cases[] = {
        {F::naam, "NAME", true},
        {F::naam, "  Naam ", true},
        {F::naam, "Artikelnaam", true},
        {F::naam, "Artikel", false},
        {F::barcode, "EAN", true},
        {F::barcode, "ean13", false},
        {F::recordnummer, "Record_Nr", true},
        {F::recordnummer, "recordnr", true},
        {F::omzetgroep, "RevenueGroup", true},
        {F::omzetgroep, "Groep", true},
        {F::prijs, "Price", true},
        {F::prijs, "prijs;btw", false},
        {F::btw, "VAT", true},
        {F::btw, "tax", true},
        {F::btw, "btw %", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesImportHeaderGuess(c.field, QString::fromUtf8(c.header)), c.matches) << c.header;
}

TEST(ProductImportTest, GuessesTheLeftmostMatchingColumnPerField) {
    // "Artikel" fits no field, while "Naam" and "name" both fit the name field. The left one wins,
    // and the mapping holds its header text, not its position.
    const ProductImportMapping mapping =
        guessProductImportMapping({QStringLiteral("Artikel"), QStringLiteral("Naam"), QStringLiteral("name"),
                                   QStringLiteral("EAN"), QStringLiteral("Prijs"), QStringLiteral("BTW")});
    // The entries stand in the order of ImportTargetField: name, barcode, record number, revenue
    // group, price, VAT. The two empty ones are the record number and the revenue group, for which
    // there is no header.
    const ProductImportMapping expected{
        QStringLiteral("Naam"), QStringLiteral("EAN"),   std::nullopt,
        std::nullopt,           QStringLiteral("Prijs"), QStringLiteral("BTW")};
    EXPECT_EQ(mapping, expected);
    EXPECT_FALSE(requiredImportFieldsMapped(mapping)); // no revenue group
}

TEST(ProductImportTest, TheHeaderLineChoosesTheSeparator) {
    struct Case {
        const char* text;
        QChar separator;
        std::vector<QStringList> rows;
    };
    // The choice is made once, from the header line, and then holds for the data rows. So in the
    // first case the comma of 2,50 stays in its cell, and in the third the semicolon of Cola;Zero
    // does.
    const Case cases[] = {
        // What a Dutch spreadsheet writes: semicolons, decimal commas.
        {"Naam;EAN;Prijs\nCola;871;2,50\n", u';', {{"Naam", "EAN", "Prijs"}, {"Cola", "871", "2,50"}}},
        {"Naam\tPrijs\nCola\t2,50\n", u'\t', {{"Naam", "Prijs"}, {"Cola", "2,50"}}},
        // A comma in the header keeps the comma, also when a cell holds semicolons.
        {"naam,prijs\nCola;Zero,\"2,50\"\n", u',', {{"naam", "prijs"}, {"Cola;Zero", "2,50"}}},
        // A semicolon inside a quoted header cell is no separator; a comma inside one is not either.
        {"\"naam;kort\",prijs\nCola,2\n", u',', {{"naam;kort", "prijs"}, {"Cola", "2"}}},
        {"\"naam,kort\";prijs\nCola;2\n", u';', {{"naam,kort", "prijs"}, {"Cola", "2"}}},
        // One column: a comma file as before.
        {"naam\nCola\n", u',', {{"naam"}, {"Cola"}}},
    };
    for (const Case& c : cases) {
        const ProductImportFile file = fileOf(c.text);
        EXPECT_EQ(file.separator, c.separator) << c.text;
        EXPECT_EQ(file.rows, c.rows) << c.text;
    }
    const ProductImportFile semicolons = fileOf("Naam;EAN;Recordnr;Groep;Prijs;BTW\nCola;;;Fris;2,50;9\n");
    const ProductImportMapping guessed = guessProductImportMapping(semicolons.rows.front());
    EXPECT_TRUE(requiredImportFieldsMapped(guessed));
    // The enum value is the index into the mapping, so reordering ImportTargetField also shifts
    // the mappings these tests write out by position.
    EXPECT_EQ(guessed[static_cast<std::size_t>(F::prijs)], QStringLiteral("Prijs"));
    EXPECT_EQ(importSeparatorName(u';'), QStringLiteral("puntkomma"));
    EXPECT_EQ(importSeparatorName(u'\t'), QStringLiteral("tab"));
    EXPECT_EQ(importSeparatorName(u','), QStringLiteral("komma"));
}

TEST(ProductImportTest, ReadingDropsBlankRowsTrimsCellsAndRefusesFilesWithoutData) {
    const ProductImportFile file =
        fileOf("\xef\xbb\xbfnaam , prijs\r\n\r\n  ,  \r\n Cola ,\"2,50\"\r\n\"Thee\nmet melk\",3\r\n");
    EXPECT_EQ(file.rows,
              (std::vector<QStringList>{{"naam", "prijs"}, {"Cola", "2,50"}, {"Thee\nmet melk", "3"}}));
    EXPECT_EQ(file.lines, (std::vector<int>{1, 4, 5}));

    // Blank rows do not count as data: the second text has three lines below its header, yet none
    // with content.
    for (const char* text : {"naam,prijs\n", "naam,prijs\n\n , \n\n", "", "\n\n"})
        EXPECT_EQ(readProductImportFile(QByteArray(text)).error,
                  QStringLiteral("Bestand heeft geen koprij of geen gegevensrijen."))
            << text;
    // No bytes at all is a read error, with another message than the empty text above. In the
    // Latin-1 text below the literal is split before the last e, because a hex escape takes in
    // each hex digit that follows it.
    EXPECT_EQ(readProductImportFile(std::nullopt).error, QStringLiteral("Kon het bestand niet lezen."));
    // Latin-1: the accents read right.
    EXPECT_EQ(fileOf("naam\nCr\xe8me br\xfbl\xe9"
                     "e\n")
                  .rows[1],
              QStringList{QStringLiteral("Crème brûlée")});
}

// The two maps lead to indexes in productIds, not to ids: barcode 8710001 gives 1, which is
// p-second, and record number 42 gives 0, which is p-first. A row with both codes therefore shows
// which one decides. Rates are in basis points, so 900 is 9%. The lower case "bier" shows whose
// spelling ends up in a row.
ProductImportReference reference() {
    ProductImportReference r;
    r.groups = {{"rg-bier", "bier"}, {"rg-fris", "Fris"}};
    r.taxes = {{"tax-9", "Laag", 900}, {"tax-21", "Hoog", 2100}};
    r.productIds = {"p-first", "p-second"};
    r.productByBarcode = {{"8710001", 1}, {"SKU-9", 0}};
    r.productByRecordNr = {{42, 0}, {43, 1}};
    return r;
}

const ProductImportMapping& fullMapping() {
    static const ProductImportMapping mapping{QStringLiteral("naam"),     QStringLiteral("barcode"),
                                              QStringLiteral("recordnr"), QStringLiteral("groep"),
                                              QStringLiteral("prijs"),    QStringLiteral("btw")};
    return mapping;
}

TEST(ProductImportTest, TheCheckGivesEachRowItsStatusAndText) {
    const ProductImportFile file = fileOf("naam,barcode,recordnr,groep,prijs,btw\n"
                                          "Pils,111,,Bier,2.50,21%\n"       // 2
                                          ",111,,Bier,1,21\n"               // 3 no name, no part in doubles
                                          "Pils 2,111,,Bier,1,21\n"         // 4 double barcode
                                          "Cola,,7,FRIS,\"2,5\",\"21,0\"\n" // 5
                                          "Tonic,,7,Fris,1,hoog\n"          // 6 double record number
                                          "Ijs,,,Zuivel,1,9\n"              // 7 unknown group
                                          "Wijn,,,Bier,1,7\n"               // 8 VAT not found
                                          "Port,,,Bier,\"1.234,50\",9\n"    // 9 thousands separator
                                          "Korting,,,Bier,€ -0.5,Laag\n"    // 10 negative price
                                          "Bestaand,8710001,42,Bier,1,9\n"  // 11 record 42 comes first
                                          "Sku,SKU-9,,Bier,1,9\n"           // 12 by sku
                                          "Nummer,,43,Bier,1,9\n"           // 13 by record number
                                          "Pils,,,Bier,1,9\n"               // 14 same name: still new
                                          "Kort,,x,Bier\n");                // 15 short row: no VAT
    const std::vector<ProductImportRow> rows = checkProductImport(file, fullMapping(), reference());
    struct Expected {
        int line;
        ImportRowStatus status;
        const char* melding;
        std::optional<qint64> cents;
        std::optional<QString> existing;
    };
    using S = ImportRowStatus;
    const Expected expected[] = {
        {2, S::nieuw, nullptr, 250, std::nullopt},
        {3, S::fout, "Geen artikelnaam.", std::nullopt, std::nullopt},
        {4, S::dubbelInBestand, "Barcode komt al eerder voor in dit bestand.", std::nullopt, std::nullopt},
        {5, S::nieuw, nullptr, 250, std::nullopt},
        {6, S::dubbelInBestand, "Recordnummer komt al eerder voor in dit bestand.", std::nullopt,
         std::nullopt},
        {7, S::fout, "Omzetgroep \"Zuivel\" bestaat niet.", std::nullopt, std::nullopt},
        {8, S::fout, "BTW \"7\" niet herkend.", std::nullopt, std::nullopt},
        {9, S::fout, "Prijs \"1.234,50\" niet herkend.", std::nullopt, std::nullopt},
        {10, S::nieuw, nullptr, -50, std::nullopt},
        {11, S::bestaatAl, nullptr, 100, QStringLiteral("p-first")},
        {12, S::bestaatAl, nullptr, 100, QStringLiteral("p-first")},
        {13, S::bestaatAl, nullptr, 100, QStringLiteral("p-second")},
        {14, S::nieuw, nullptr, 100, std::nullopt},
        {15, S::fout, "BTW \"\" niet herkend.", std::nullopt, std::nullopt},
    };
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].line);
        EXPECT_EQ(rows[i].rijNummer, expected[i].line);
        EXPECT_EQ(rows[i].rijStatus, expected[i].status);
        // A null text has to become nullopt by hand: QString::fromUtf8 would turn it into an empty
        // string, which is not the same as no message.
        EXPECT_EQ(rows[i].melding, expected[i].melding
                                       ? std::optional<QString>(QString::fromUtf8(expected[i].melding))
                                       : std::nullopt);
        EXPECT_EQ(rows[i].prijsCents, expected[i].cents);
        EXPECT_EQ(rows[i].bestaandArtikelId, expected[i].existing);
    }
    // Matched names are those of the reference; the VAT cells 21%, 21,0 and the name all find 2100.
    EXPECT_EQ(rows[0].omzetgroepNaam, QStringLiteral("bier"));
    EXPECT_EQ(rows[0].btwId, QStringLiteral("tax-21"));
    EXPECT_EQ(rows[3].omzetgroepId, QStringLiteral("rg-fris"));
    EXPECT_EQ(rows[3].btwNaam, QStringLiteral("Hoog"));
    EXPECT_EQ(rows[3].recordNummer, 7);
    EXPECT_EQ(rows[8].btwId, QStringLiteral("tax-9"));
}

TEST(ProductImportTest, AcceptedRowsBecomeSavesThatKeepWhatTheFileDoesNotHold) {
    const ProductImportFile file = fileOf("naam,barcode,recordnr,groep,prijs,btw\n"
                                          "Nieuw,555,,Bier,2,9\n"
                                          "Bestaand,,42,Bier,3,21\n"
                                          "Fout,,,Bier,x,9\n");
    const std::vector<ProductImportRow> rows = checkProductImport(file, fullMapping(), reference());
    // The flag says whether rows of existing products take part. Without it only Nieuw is left,
    // with it Bestaand joins. The row with price x is left out both times.
    EXPECT_EQ(productImportSelection(rows, false).size(), 1u);
    ASSERT_EQ(productImportInputs(rows, false).size(), 1u);

    const std::vector<ProductEditInput> inputs = productImportInputs(rows, true);
    ASSERT_EQ(inputs.size(), 2u);
    const ProductEditInput& created = inputs[0];
    EXPECT_FALSE(created.id.has_value());
    EXPECT_EQ(created.name, QStringLiteral("Nieuw"));
    EXPECT_EQ(created.priceCents, 200);
    // Two optionals: the outer one says whether the save touches the barcode, the inner one holds
    // the value. For the changed product below the outer one is empty, so its stored code stays.
    EXPECT_EQ(created.barcode, std::optional<std::optional<QString>>(QStringLiteral("555")));
    EXPECT_EQ(created.revenueGroupId, QStringLiteral("rg-bier"));
    EXPECT_EQ(created.taxRateId, QStringLiteral("tax-9"));
    EXPECT_EQ(created.sourceLine, 2);
    const ProductEditInput& updated = inputs[1];
    // Record number 42 leads to index 0 of the product ids. Having an id makes this save a change
    // of that product; the new row above has none.
    EXPECT_EQ(updated.id, QStringLiteral("p-first"));
    EXPECT_TRUE(updated.isActive);
    EXPECT_EQ(updated.sourceLine, 3);
    // Kept: the sku of a row without barcode, colour, member and level prices, switches and role.
    EXPECT_FALSE(updated.barcode.has_value());
    EXPECT_FALSE(updated.accentColorArgb.has_value());
    EXPECT_FALSE(updated.memberPriceCents.has_value());
    EXPECT_FALSE(updated.extraPrices.has_value());
    EXPECT_FALSE(updated.channelPrices.has_value());
    EXPECT_FALSE(updated.allowOpenPrice || updated.noDiscount || updated.isWeightBased);
    EXPECT_FALSE(updated.productRole.has_value());
}

TEST(ProductImportTest, TheReferenceHoldsEveryProductOfTheLocationAndOnlyLiveGroupsAndRates) {
    venquil::testing::TempAppDatabase db;
    db.run([](AppDatabase& d) {
        sql::Connection& c = d.connection();
        schema::revenueGroupsTable().insert(c, groupRow("rg-1", "Dranken"));
        schema::revenueGroupsTable().insert(c, groupRow("rg-old", "Oud", false));
        schema::taxRatesTable().insert(c, taxRow("tax-21", "Hoog", 2100));
        schema::taxRatesTable().insert(c, taxRow("tax-old", "Oud", 600, false));
        auto live = productRow("p-live", "Live", 1);
        live.sku = QStringLiteral("SKU-LIVE");
        live.recordNr = 5;
        auto inactive = productRow("p-inactive", "Inactief", 2);
        inactive.isActive = false;
        auto deleted = productRow("p-deleted", "Weg", 3);
        deleted.sku = QStringLiteral("SKU-DEL");
        deleted.deletedAt = at(5);
        auto elsewhere = productRow("p-elsewhere", "Elders", 0);
        elsewhere.locationId = QStringLiteral("l2");
        elsewhere.sku = QStringLiteral("SKU-ELSE");
        // A product without a location counts for this location too.
        auto shared = productRow("p-shared", "Gedeeld", 4);
        shared.locationId = std::nullopt;
        shared.recordNr = 9;
        for (const auto& p : {live, inactive, deleted, elsewhere, shared})
            schema::productsTable().insert(c, p);
        // The last argument marks the primary barcode. Only a primary one leads to its product,
        // and only if that product is in the reference: 871999 fails on the first, 871555 on the
        // second.
        schema::productBarcodesTable().insert(c, barcodeRow("b-1", "p-inactive", "871000", true));
        schema::productBarcodesTable().insert(c, barcodeRow("b-2", "p-live", "871999", false));
        schema::productBarcodesTable().insert(c, barcodeRow("b-3", "p-elsewhere", "871555", true));
    });
    const ProductImportReference r =
        db.run([](AppDatabase& d) { return loadProductImportReference(d, kTenant, kLocation); });
    ASSERT_EQ(r.groups.size(), 1u);
    EXPECT_EQ(r.groups[0].name, QStringLiteral("Dranken"));
    ASSERT_EQ(r.taxes.size(), 1u);
    EXPECT_EQ(r.taxes[0].rateBps, 2100);
    // Inactive and deleted products stay in, so an import row with their code is seen as an
    // existing product instead of a new one.
    EXPECT_EQ(r.productIds, (std::vector<QString>{"p-live", "p-inactive", "p-deleted", "p-shared"}));
    auto byCode = [&](const char* code) -> std::optional<QString> {
        const auto found = r.productByBarcode.find(QString::fromUtf8(code));
        return found == r.productByBarcode.end() ? std::nullopt : std::optional(r.productIds[found->second]);
    };
    EXPECT_EQ(byCode("SKU-LIVE"), QStringLiteral("p-live"));
    EXPECT_EQ(byCode("871000"), QStringLiteral("p-inactive"));
    EXPECT_EQ(byCode("SKU-DEL"), QStringLiteral("p-deleted"));
    EXPECT_EQ(byCode("871999"), std::nullopt); // not a primary barcode
    EXPECT_EQ(byCode("SKU-ELSE"), std::nullopt);
    EXPECT_EQ(byCode("871555"), std::nullopt);
    EXPECT_EQ(r.productByRecordNr.size(), 2u);
    EXPECT_EQ(r.productIds[r.productByRecordNr.at(9)], QStringLiteral("p-shared"));
}

} // namespace
} // namespace product_import_test
