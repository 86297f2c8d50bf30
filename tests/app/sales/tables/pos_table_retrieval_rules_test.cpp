// The rules of table retrieval: the list's texts, which number search comes back, the refund question and
// the refund its answer gives.

#include "app/sales/tables/pos_table_retrieval.h"
#include "support/qstring_print.h"

#include <gtest/gtest.h>

using namespace venquil;

namespace pos_table_retrieval_rules_test {

// Checks the functions that decide what table retrieval shows and does: the texts of a list row,
// whether a searched receipt may come back, the refund question, and the refund that follows from
// its answer. All input is built by hand and the current time is passed in, so neither a database
// nor the clock plays a part. The button answers of the question are the same strings the refund
// function accepts, and both depend on the same refund choice, so the cases of the last two tests
// must change together.
QDateTime local(int year, int month, int day, int hour, int minute) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

TEST(TafelTerughalenTijd, TodayShowsOnlyTheTimeOtherDaysTheDateFirst) {
    const QDateTime now = local(2026, 3, 10, 15, 0);
    // Hours and minutes keep their leading zero while day and month have none. The year is left
    // out, even for a date in the previous year. The UTC case holds only when the tests run in the
    // time zone it names: 06:30 + 1 hour = 07:30.
    const struct {
        QDateTime moment;
        const char* expected;
    } cases[] = {
        {local(2026, 3, 10, 7, 5), "07:05"},
        {local(2026, 3, 9, 7, 5), "9-3 07:05"},
        {local(2025, 12, 31, 23, 59), "31-12 23:59"},
        // A UTC moment is shown in local time (Amsterdam: UTC+1 in March).
        {QDateTime(QDate(2026, 3, 10), QTime(6, 30), Qt::UTC), "07:30"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tafelTerughalenTijd(c.moment, now), QString::fromUtf8(c.expected)) << c.expected;
}

TEST(TafelTerughalenLijstBreedte, ScreenWidthMinus64HeldBetween280And640) {
    // 1280 - 64 = 1216 is held at 640, 500 - 64 = 436 lies within the bounds, and 300 - 64 = 236
    // is raised to 280, although that leaves less than 64 beside it.
    EXPECT_EQ(tafelTerughalenLijstBreedte(1280), 640);
    EXPECT_EQ(tafelTerughalenLijstBreedte(500), 436);
    EXPECT_EQ(tafelTerughalenLijstBreedte(300), 280);
}

// Customer and receipt number can be missing, so they are parameters together with the label; the
// other fields are fixed.
AfgerekendeTafelbon bon(const QString& label, std::optional<QString> customer,
                        std::optional<qint64> receipt) {
    AfgerekendeTafelbon bon;
    bon.sale.id = QStringLiteral("sale-1");
    bon.sale.receiptNumber = receipt;
    bon.sale.totalCents = 123456;
    // Kept in UTC, so the row has to turn it back into local time to show 07:05.
    bon.sale.createdAt = local(2026, 3, 9, 7, 5).toUTC();
    bon.tafelLabel = label;
    bon.betaalwijzen = QStringLiteral("Contant + Pin");
    bon.customerName = customer;
    return bon;
}

TEST(TafelTerughalenRij, ShowsTableCustomerReceiptTimeMethodsAndTotal) {
    const QDateTime now = local(2026, 3, 10, 12, 0);
    // The customer is trimmed before it joins the title, and yesterday's sale shows its date
    // before the time.
    const TafelTerughalenRij withCustomer =
        tafelTerughalenRij(bon(QStringLiteral("5-2"), QStringLiteral(" Jansen "), 37), now);
    EXPECT_EQ(withCustomer.key, QStringLiteral("tafel-terughalen-sale-1"));
    EXPECT_EQ(withCustomer.titel, QStringLiteral("5-2 · Jansen"));
    EXPECT_EQ(withCustomer.onderregel, QStringLiteral("Bon 37 · 9-3 07:05 · Contant + Pin"));
    // 123456 cents: no thousands separator is used.
    EXPECT_EQ(withCustomer.bedrag, QStringLiteral("€ 1234,56"));

    // A customer of only spaces counts as none, so no separator is left behind in the title. A
    // missing receipt number shows as a dash.
    const TafelTerughalenRij plain =
        tafelTerughalenRij(bon(QStringLiteral("5"), QStringLiteral("  "), std::nullopt), now);
    EXPECT_EQ(plain.titel, QStringLiteral("5"));
    EXPECT_TRUE(plain.onderregel.startsWith(QStringLiteral("Bon — · ")));
}

TEST(TafelTerughalenZoek, OnlyThisRegistersSaleComesBack) {
    // The sale is empty because only its presence counts here.
    LinkedRetourLookupResult found;
    found.sale = SaleEntry{};
    // The same found sale with a register name added: the name alone turns it into a refusal.
    LinkedRetourLookupResult other = found;
    other.otherRegisterName = QStringLiteral("Kassa 2");
    // No sale was settled on and the lookup still offers a choice; this is refused with the same
    // text as another register's sale.
    LinkedRetourLookupResult choose;
    choose.candidates = {
        LinkedRetourKandidaat{QStringLiteral("s-2"), QStringLiteral("12"), QStringLiteral("Kassa 2"), {}, 0}};
    LinkedRetourLookupResult missing;
    missing.message = QStringLiteral("Bon niet gevonden. Controleer het bonnummer.");
    // Nothing at all came back, not even a message, so a fixed text has to take its place.
    const LinkedRetourLookupResult silent;
    const QString anderen =
        QStringLiteral("Deze tafelbon is van een andere kassa. Haal hem terug op die kassa.");
    // No refusal means the sale may come back.
    const struct {
        const char* name;
        LinkedRetourLookupResult result;
        std::optional<QString> refusal;
    } cases[] = {
        {"this register", found, std::nullopt},
        {"other register", other, anderen},
        {"still candidates", choose, anderen},
        {"not found", missing, QStringLiteral("Bon niet gevonden. Controleer het bonnummer.")},
        {"no message", silent, QStringLiteral("Controleer het bonnummer.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tafelTerughalenZoekWeigering(c.result), c.refusal) << c.name;

    // Both candidates have receipt number 12 and differ in id and register name. This register's
    // own one is found although it comes second; with only another register's candidate there is
    // none.
    LinkedRetourLookupResult both;
    both.candidates = {
        LinkedRetourKandidaat{QStringLiteral("s-2"), QStringLiteral("12"), QStringLiteral("Kassa 2"), {}, 0},
        LinkedRetourKandidaat{
            QStringLiteral("s-1"), QStringLiteral("12"), QStringLiteral("Deze kassa"), {}, 0}};
    EXPECT_EQ(tafelTerughalenEigenKandidaat(both), QStringLiteral("s-1"));
    EXPECT_EQ(tafelTerughalenEigenKandidaat(choose), std::nullopt);
    EXPECT_EQ(tafelTerughalenNietTerugTitel(QStringLiteral("3-12")),
              QStringLiteral("Bon 3-12 niet terug te halen"));
    // A missing number becomes an empty text, which leaves two spaces in the title.
    EXPECT_EQ(tafelTerughalenNietTerugTitel(std::nullopt), QStringLiteral("Bon  niet terug te halen"));
}

// The fields are the payment method's id, its description for the operator and the provider. The
// provider "manual" means that the operator gives the money back, also for a card.
const PosTerugbetaalwijze kContant{QStringLiteral("cash"), QStringLiteral("contant"),
                                   QStringLiteral("manual")};
const PosTerugbetaalwijze kPinZelf{QStringLiteral("card"),
                                   QStringLiteral("pin — boek het zelf terug op de terminal"),
                                   QStringLiteral("manual")};
// The one choice with a real provider; it decides whether the question explains the automatic
// refund.
const PosTerugbetaalwijze kPinMsp{QStringLiteral("card-msp"), QStringLiteral("pin (terugboeking)"),
                                  QStringLiteral("multisafepay")};

// Flattens each button to label, key and answer, with its style at the end. Filled is tested
// first, so a button with both flags would show as filled. Cancel has no style, key or answer and
// becomes "Annuleren||".
QStringList buttonTexts(const TafelTerughalenVraag& question) {
    QStringList texts;
    for (const TafelTerughalenKnop& button : question.knoppen)
        texts << button.label + QLatin1Char('|') + button.key + QLatin1Char('|') + button.answer +
                     (button.filled     ? QStringLiteral("|filled")
                      : button.outlined ? QStringLiteral("|outlined")
                                        : QString());
    return texts;
}

TEST(TafelTerughalenVraag, ButtonsAndTextFollowTheRefundChoice) {
    const QString cancel = QStringLiteral("Annuleren||");
    // Cancel comes first, then the other way to refund, and last, filled, the way that fits how
    // the customer paid. The card button answers "pin-handmatig" after a cash sale and "pin" after
    // a card sale, because only the latter has a card method of its own to use.
    const struct {
        const char* name;
        PosTerugbetaalwijze choice;
        QStringList buttons;
        bool mspLine;
    } cases[] = {
        {"cash sale",
         kContant,
         {cancel, QStringLiteral("Pin (zelf op terminal)|tafel-terughalen-pin|pin-handmatig|outlined"),
          QStringLiteral("Contant teruggeven|tafel-terughalen-contant|contant|filled")},
         false},
        {"card, refund by hand",
         kPinZelf,
         {cancel, QStringLiteral("Contant teruggeven|tafel-terughalen-contant|contant|outlined"),
          QStringLiteral("Pin (zelf op terminal)|tafel-terughalen-pin|pin|filled")},
         false},
        {"card through the provider",
         kPinMsp,
         {cancel, QStringLiteral("Contant teruggeven|tafel-terughalen-contant|contant|outlined"),
          QStringLiteral("Pin terugboeken|tafel-terughalen-pin|pin|filled")},
         true},
    };
    for (const auto& c : cases) {
        const TafelTerughalenVraag question = tafelTerughalenVraag(
            QStringLiteral("5-2 terughalen?"), QStringLiteral("37"), 2550, QStringLiteral("Pin"), c.choice);
        EXPECT_EQ(question.title, QStringLiteral("5-2 terughalen?"));
        EXPECT_EQ(buttonTexts(question), c.buttons) << c.name;
        // The provider is named only when the money really goes back through it, not for a card
        // refund by hand.
        EXPECT_EQ(question.text.contains(QStringLiteral("MultiSafepay")), c.mspLine) << c.name;
    }
    // Compares one full text, here without a receipt number, which shows as a dash.
    const TafelTerughalenVraag msp =
        tafelTerughalenVraag(QStringLiteral("t"), std::nullopt, 2550, QStringLiteral("Pin"), kPinMsp);
    EXPECT_EQ(msp.text,
              QStringLiteral(
                  "Bon — (€ 25,50) wordt helemaal teruggedraaid en de tafel gaat weer open met dezelfde "
                  "artikelen. Pas aan en reken opnieuw af.\n\nDe klant betaalde met: Pin.\nPin terugboeken: "
                  "Het geld gaat via MultiSafepay terug op de pas waarmee betaald is. De klant hoeft niet "
                  "te pinnen.\nHoe geef je het geld terug?"));
}

TEST(TafelTerughalenTerugbetaling, AnswerGivesMethodAndProvider) {
    // "pin" takes method and provider from the choice itself, so the same answer gives two
    // different refunds. "pin-handmatig" has a fixed result, as the cash choice holds no card
    // method. The last "contant" case shows that the sale's own cash method is kept even when its
    // id is not "cash".
    const struct {
        const char* answer;
        PosTerugbetaalwijze choice;
        std::optional<TafelTerughalenTerugbetaling> refund;
    } cases[] = {
        {"pin", kPinMsp,
         TafelTerughalenTerugbetaling{QStringLiteral("card-msp"), QStringLiteral("multisafepay")}},
        {"pin", kPinZelf, TafelTerughalenTerugbetaling{QStringLiteral("card"), QStringLiteral("manual")}},
        {"pin-handmatig", kContant,
         TafelTerughalenTerugbetaling{QStringLiteral("card"), QStringLiteral("manual")}},
        // Cash after a card sale goes through the cash method; after a cash sale through the sale's own one.
        {"contant", kPinMsp, TafelTerughalenTerugbetaling{QStringLiteral("cash"), QStringLiteral("manual")}},
        {"contant",
         PosTerugbetaalwijze{QStringLiteral("contant-eigen"), QStringLiteral("contant"),
                             QStringLiteral("manual")},
         TafelTerughalenTerugbetaling{QStringLiteral("contant-eigen"), QStringLiteral("manual")}},
        {"iets", kContant, std::nullopt},
    };
    // An unknown answer gives no refund at all rather than a default one, so nothing is paid back
    // on a text no button has.
    for (const auto& c : cases)
        EXPECT_EQ(tafelTerughalenTerugbetaling(QString::fromLatin1(c.answer), c.choice), c.refund)
            << c.answer;
}

} // namespace pos_table_retrieval_rules_test
