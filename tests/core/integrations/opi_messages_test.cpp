/*
 * Checks the XML messages exchanged with a card terminal in both directions. Built messages are
 * compared in full with the expected text, and the tests for the builders also read the root back
 * with Qt's XML reader, which proves the escaping independently. Received text goes through
 * parseMessage, whose result is either a card service response or a device request; parseResponse
 * and parseDevice take the expected one out. The closing tests feed it broken, deeply nested and
 * DTD-bearing text, which has to end in an OpiFormatException.
 */
#include "core/integrations/opi/opi_messages.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <vector>

using namespace venquil;

namespace opi_messages_test {

namespace {

const QString kNs = QStringLiteral("http://www.nrf-arts.org/IXRetail/namespace");
// The 123 milliseconds are there on purpose: they appear in POSTimeStamp as .123Z, so a builder
// that dropped them would be noticed.
const FixedClock kClock(QDateTime(QDate(2025, 3, 4), QTime(10, 15, 30, 123), Qt::UTC));

// The root's attributes as the XML reader sees them, to check that what is built reads back.
QXmlStreamAttributes rootAttributes(const QString& xml) {
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Copied before reading on, because the reader gives up the attributes of an element
            // as soon as it moves to the next token.
            const auto attributes = reader.attributes();
            // An error further on, such as a root that is never closed, only comes to light when
            // the rest is read. atEnd also turns true on an error, so the loop ends either way.
            while (!reader.atEnd())
                reader.readNext();
            EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
            return attributes;
        }
    }
    // Reached when the text holds no start element, which includes text that fails before its
    // first one.
    ADD_FAILURE() << "no root element";
    return {};
}

// A message of the other kind fails the test but still returns an empty response. A bare std::get
// would throw and end the test before the remaining cases had run.
OpiCardServiceResponse parseResponse(const QString& xml) {
    const OpiMessage message = CcvItsOpiMessages::parseMessage(xml);
    EXPECT_TRUE(std::holds_alternative<OpiCardServiceResponse>(message));
    return std::holds_alternative<OpiCardServiceResponse>(message) ? std::get<OpiCardServiceResponse>(message)
                                                                   : OpiCardServiceResponse{};
}

// Works like parseResponse. It also serves for roots that parseMessage does not know, as those
// come back as an empty device request.
OpiDeviceRequest parseDevice(const QString& xml) {
    const OpiMessage message = CcvItsOpiMessages::parseMessage(xml);
    EXPECT_TRUE(std::holds_alternative<OpiDeviceRequest>(message));
    return std::holds_alternative<OpiDeviceRequest>(message) ? std::get<OpiDeviceRequest>(message)
                                                             : OpiDeviceRequest{};
}

// Extra root attributes are pasted straight behind the closing quote of OverallResult, so the
// argument has to begin with a space. Within this function the parameter hides the helper of the
// same name.
QString successResponse(const QString& body, const QString& rootAttributes = QString()) {
    return QStringLiteral("<CardServiceResponse RequestID=\"42\" WorkstationID=\"POS1\" "
                          "RequestType=\"CardPayment\" OverallResult=\"Success\"") +
           rootAttributes + QStringLiteral(" xmlns=\"") + kNs + QStringLiteral("\">") + body +
           QStringLiteral("</CardServiceResponse>");
}

} // namespace

TEST(OpiMessagesTest, NumericRequestIdIsStableAndEightDigitsAtMost) {
    struct Case {
        QString text;
        QString expected;
    };
    // The values fit a hash that multiplies by 31 and adds each UTF-16 unit, keeps the lowest 31
    // bits, takes the remainder by 99999999 and adds 1. So "a" (97) gives 98, and "idem-1" goes
    // from 954044391 through 54044400 to 54044401. Adding 1 keeps the outcome between 1 and
    // 99999999, which is why empty text gives 1 and not 0. The emoji counts as two units.
    const std::vector<Case> cases{
        {QString(), QStringLiteral("1")},
        {QStringLiteral("a"), QStringLiteral("98")},
        {QStringLiteral("idem-1"), QStringLiteral("54044401")},
        {QStringLiteral("3f2b8c1e-9d4a-4c55-8e0f-7a6b5c4d3e2f"), QStringLiteral("56724246")},
        {QString::fromUtf8("é€😀"), QStringLiteral("16752007")},
        {QString(200, QLatin1Char('x')), QStringLiteral("59357444")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CcvItsOpiMessages::toNumericRequestId(c.text), c.expected);
    }
}

TEST(OpiMessagesTest, CardPaymentRequestIsWrittenExactly) {
    // The workstation name holds the characters that need escaping in an attribute. The apostrophe
    // is expected unchanged, since attributes are written between double quotes. The amount is in
    // cents, so 1205 has to come out as 12.05.
    const OpiCardServiceRequest request{QStringLiteral("idem-1"), QStringLiteral("K\"1&<2>'"),
                                        OpiRequestType::cardPayment, 1205, QStringLiteral("EUR")};
    const QString xml = CcvItsOpiMessages::buildCardServiceRequest(request, kClock);
    // Lines end in a carriage return and a line feed, with none after the closing tag. The request
    // id is the numeric form of "idem-1", not the text itself, and the empty card circuit
    // collection still gets separate opening and closing tags.
    const QString expected =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                       "<CardServiceRequest WorkstationID=\"K&quot;1&amp;&lt;2&gt;'\" RequestID=\"54044401\" "
                       "RequestType=\"CardPayment\" xmlns=\"http://www.nrf-arts.org/IXRetail/namespace\">\r\n"
                       "  <POSdata LanguageCode=\"nl\">\r\n"
                       "    <POSTimeStamp>2025-03-04T10:15:30.123Z</POSTimeStamp>\r\n"
                       "    <ShiftNumber>0</ShiftNumber>\r\n"
                       "    <PrinterStatus>Available</PrinterStatus>\r\n"
                       "    <E-JournalStatus>Available</E-JournalStatus>\r\n"
                       "  </POSdata>\r\n"
                       "  <TotalAmount Currency=\"EUR\">12.05</TotalAmount>\r\n"
                       "  <CardCircuitCollection>\r\n"
                       "  </CardCircuitCollection>\r\n"
                       "</CardServiceRequest>");
    EXPECT_EQ(xml, expected);
    // Reading it back gives the original name, so the escaping is undone by an ordinary XML
    // reader.
    const auto attributes = rootAttributes(xml);
    EXPECT_EQ(attributes.value(QStringLiteral("WorkstationID")), QStringLiteral("K\"1&<2>'"));
    // A request is no message the register receives: it parses as an empty device request.
    EXPECT_EQ(parseDevice(xml), OpiDeviceRequest{});
}

TEST(OpiMessagesTest, AbortAndReprintRequestsAreWrittenExactly) {
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n");
    // The part of POSdata that abort and reprint have in common. Kept apart because the reprint
    // adds an attribute before it and an extra element after it.
    const QString posData = QStringLiteral("    <POSTimeStamp>2025-03-04T10:15:30.123Z</POSTimeStamp>\r\n"
                                           "    <ShiftNumber>0</ShiftNumber>\r\n"
                                           "    <PrinterStatus>Available</PrinterStatus>\r\n"
                                           "    <E-JournalStatus>Available</E-JournalStatus>\r\n");
    // The abort gets the same number 54044401 as the payment built from "idem-1", so both messages
    // carry one RequestID for the same key. It has no amount and no card circuits.
    EXPECT_EQ(CcvItsOpiMessages::buildAbortRequest(QStringLiteral("idem-1"), QStringLiteral("POS1"), kClock),
              head +
                  QStringLiteral("<CardServiceRequest WorkstationID=\"POS1\" RequestID=\"54044401\" "
                                 "RequestType=\"AbortRequest\" xmlns=\"") +
                  kNs + QStringLiteral("\">\r\n  <POSdata LanguageCode=\"nl\">\r\n") + posData +
                  QStringLiteral("  </POSdata>\r\n</CardServiceRequest>"));
    // Here the id is written as given. Put through the numeric conversion, "777" would have become
    // 54616.
    const QString reprint =
        CcvItsOpiMessages::buildTicketReprint(QStringLiteral("777"), QStringLiteral("POS1"), kClock);
    EXPECT_EQ(reprint, head +
                           QStringLiteral("<CardServiceRequest WorkstationID=\"POS1\" RequestID=\"777\" "
                                          "RequestType=\"TicketReprint\" xmlns=\"") +
                           kNs +
                           QStringLiteral("\">\r\n  <POSdata LanguageCode=\"nl\" "
                                          "RequestTransactionInformation=\"true\">\r\n") +
                           posData +
                           QStringLiteral("    <JournalPrinterStatus>Available</JournalPrinterStatus>\r\n"
                                          "  </POSdata>\r\n</CardServiceRequest>"));
    EXPECT_EQ(rootAttributes(reprint).value(QStringLiteral("RequestID")), QStringLiteral("777"));
}

TEST(OpiMessagesTest, OneLineMessagesAreWrittenExactly) {
    struct Case {
        const char* name;
        QString built;
        QString expected;
    };
    // Stops before the end of the opening tag, because two endings follow: an Output element
    // inside it, or "/>" when there is none. The ampersand and the quote in the ids show that both
    // attributes are escaped.
    const QString responseHead =
        QStringLiteral("<DeviceResponse WorkstationID=\"P&amp;1\" RequestID=\"9&quot;\" "
                       "RequestType=\"Output\" OverallResult=\"Success\" xmlns=\"") +
        kNs + QLatin1Char('"');
    // The form for targets that take paper or journal output: the answer names the target again
    // and reports it as a success.
    auto withOutput = [&](const char* target) {
        return responseHead + QStringLiteral("><Output OutDeviceTarget=\"") + QString::fromLatin1(target) +
               QStringLiteral("\" OutResult=\"Success\"></Output></DeviceResponse>");
    };
    auto response = [](const char* target) {
        return CcvItsOpiMessages::buildDeviceResponse(QString::fromLatin1(target), QStringLiteral("9\""),
                                                      QStringLiteral("P&1"));
    };
    // Printer, JournalPrinter and E-Journal are answered with an Output element. The cashier
    // display and an empty target get the bare response, which still reports overall success.
    const std::vector<Case> cases{
        {"repeat last message", CcvItsOpiMessages::buildRepeatLastMessage(QStringLiteral("P&1")),
         QStringLiteral("<RepeatLastMessage WorkstationID=\"P&amp;1\" xmlns=\"") + kNs +
             QStringLiteral("\"/>")},
        {"printer", response("Printer"), withOutput("Printer")},
        {"journal printer", response("JournalPrinter"), withOutput("JournalPrinter")},
        {"e-journal", response("E-Journal"), withOutput("E-Journal")},
        {"cashier display", response("CashierDisplay"), responseHead + QStringLiteral("/>")},
        {"no target", response(""), responseHead + QStringLiteral("/>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.built, c.expected);
        EXPECT_EQ(rootAttributes(c.built).value(QStringLiteral("WorkstationID")), QStringLiteral("P&1"));
    }
}

TEST(OpiMessagesTest, SuccessfulResponseCarriesItsReceiptData) {
    // PrintData appears both inside CustomerReceipt and directly under the root, and both places
    // must be found. The PrintLine inside Other is one level too deep and must not end up in the
    // receipt.
    const QString xml = successResponse(
        QStringLiteral(
            "<Terminal TerminalID=\" T-100 \"/>"
            "<Tender><TotalAmount>12.05</TotalAmount>"
            "<Authorisation ApprovalCode=\"A1B2\" CardCircuit=\"MAESTRO\" "
            "MaskedCardNumber=\"6731XXXXXXXX1234\"/></Tender>"
            "<CustomerReceipt><PrintData PrinterName=\"CustomerPrinter\">"
            "<PrintLine>  KLANT  </PrintLine><PrintLine/><PrintLine>Bedankt</PrintLine>"
            "</PrintData></CustomerReceipt>"
            "<PrintData PrinterName=\"JournalPrinter\"><PrintLine>JOURNAAL</PrintLine></PrintData>"
            "<PrintData PrinterName=\"MERCHANT copy\"><PrintLine>WINKELIER</PrintLine></PrintData>"
            "<PrintData><PrintLine>Zonder naam</PrintLine><Other><PrintLine>dieper</PrintLine></Other>"
            "</PrintData>"),
        QStringLiteral(" SignatureRequired=\"TRUE\" IdentificationRequired=\"yes\""));
    OpiReceiptData receipt;
    // Values taken from attributes are trimmed: the terminal sends " T-100 " and the register
    // keeps "T-100".
    receipt.authCode = QStringLiteral("A1B2");
    receipt.terminalId = QStringLiteral("T-100");
    receipt.cardType = QStringLiteral("MAESTRO");
    receipt.maskedPan = QStringLiteral("6731XXXXXXXX1234");
    // Receipt lines keep their spaces, since those do the layout on paper, and an empty PrintLine
    // stays as a blank line. A block without a printer name goes to the customer.
    receipt.customerReceiptLines = {QStringLiteral("  KLANT  "), QString(), QStringLiteral("Bedankt"),
                                    QStringLiteral("Zonder naam")};
    // Both the journal printer and a name containing "MERCHANT" lead to the merchant's copy. The
    // lines are joined in document order.
    receipt.merchantReceiptLines = {QStringLiteral("JOURNAAL"), QStringLiteral("WINKELIER")};
    // "TRUE" counts in any letter case, while "yes" does not count as true.
    receipt.signatureRequired = true;
    receipt.identificationRequired = false;
    EXPECT_EQ(parseResponse(xml),
              (OpiCardServiceResponse{QStringLiteral("42"), QStringLiteral("POS1"),
                                      QStringLiteral("CardPayment"), OpiOverallResult::success, receipt}));
    // Compared as text, so the order of the keys is fixed as well, and so is the way an empty
    // receipt line is written.
    EXPECT_EQ(receipt.toJsonString(),
              QStringLiteral("{\"provider\":\"ccv_its\",\"authCode\":\"A1B2\",\"terminalId\":\"T-100\","
                             "\"cardType\":\"MAESTRO\",\"maskedPan\":\"6731XXXXXXXX1234\","
                             "\"customerReceiptLines\":[\"  KLANT  \",\"\",\"Bedankt\",\"Zonder naam\"],"
                             "\"merchantReceiptLines\":[\"JOURNAAL\",\"WINKELIER\"],"
                             "\"signatureRequired\":true,\"identificationRequired\":false}"));
}

TEST(OpiMessagesTest, ReceiptFieldsFallBackToChildElements) {
    struct Case {
        const char* name;
        QString body;
        QStringList expected; // authCode, terminalId, cardType, maskedPan
    };
    // An attribute goes before the child element, and the child is used only when the attribute is
    // absent. An attribute that is present but empty, or blank like CardCircuit=" ", gives an
    // empty field even with a filled child beside it. With several Authorisation elements the
    // first in document order counts, however deep it lies.
    const std::vector<Case> cases{
        {"no elements at all", QString(), {"", "", "", ""}},
        {"child elements",
         QStringLiteral(
             "<Terminal><TerminalID> T-7 </TerminalID></Terminal>"
             "<Tender><CardCircuit> VISA </CardCircuit><CardPAN>4111XXXX</CardPAN>"
             "<Authorisation><AuthorisationCode> 0099 </AuthorisationCode></Authorisation></Tender>"),
         {"0099", "T-7", "VISA", "4111XXXX"}},
        {"empty attributes give no fallback",
         QStringLiteral("<Terminal TerminalID=\"\"><TerminalID>T-7</TerminalID></Terminal>"
                        "<Tender><CardCircuit>VISA</CardCircuit><CardPAN>4111</CardPAN>"
                        "<Authorisation ApprovalCode=\"\" CardCircuit=\" \" MaskedCardNumber=\"\">"
                        "<AuthorisationCode>0099</AuthorisationCode></Authorisation></Tender>"),
         {"", "", "", ""}},
        {"the first element counts",
         QStringLiteral(
             "<A><Authorisation ApprovalCode=\"first\"/></A><Authorisation ApprovalCode=\"second\"/>"),
         {"first", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto response = parseResponse(successResponse(c.body));
        // ASSERT instead of EXPECT, because the next line dereferences the optional. A success
        // without any receipt elements must still have receipt data, with empty fields.
        ASSERT_TRUE(response.receiptData.has_value());
        const auto& data = *response.receiptData;
        // Put into a list so that one comparison covers the four fields and a failure prints them
        // together.
        EXPECT_EQ((QStringList{data.authCode, data.terminalId, data.cardType, data.maskedPan}), c.expected);
        EXPECT_FALSE(data.signatureRequired);
        EXPECT_FALSE(data.identificationRequired);
    }
}

TEST(OpiMessagesTest, OverallResultIsReadLooselyAndOnlySuccessHasReceiptData) {
    struct Case {
        QString attribute; // the whole attribute text, empty for none
        OpiOverallResult expected;
    };
    // Letter case and surrounding blanks do not matter. A word that is not known, such as
    // "Aborted", and a missing attribute both become unknown, so neither can pass for a success.
    const std::vector<Case> cases{
        {QStringLiteral(" OverallResult=\" Success \""), OpiOverallResult::success},
        {QStringLiteral(" OverallResult=\"failure\""), OpiOverallResult::failure},
        {QStringLiteral(" OverallResult=\"DEVICEUNAVAILABLE\""), OpiOverallResult::deviceUnavailable},
        {QStringLiteral(" OverallResult=\"PrintLastTicket\""), OpiOverallResult::printLastTicket},
        {QStringLiteral(" OverallResult=\"ParsingError\""), OpiOverallResult::parsingError},
        {QStringLiteral(" OverallResult=\"ValidationError\""), OpiOverallResult::validationError},
        {QStringLiteral(" OverallResult=\"MissingMandatoryData\""), OpiOverallResult::missingMandatoryData},
        {QStringLiteral(" OverallResult=\"Aborted\""), OpiOverallResult::unknown},
        {QString(), OpiOverallResult::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute.toStdString());
        // Each response contains an approval code, so the absence of receipt data can only come
        // from the result. There is no namespace either, and the root is still recognised.
        const auto response = parseResponse(QStringLiteral("<CardServiceResponse") + c.attribute +
                                            QStringLiteral("><Authorisation ApprovalCode=\"1\"/>"
                                                           "</CardServiceResponse>"));
        EXPECT_EQ(response.overallResult, c.expected);
        EXPECT_EQ(response.receiptData.has_value(), c.expected == OpiOverallResult::success);
        // Missing root attributes come back as empty text and do not make the message unreadable.
        EXPECT_EQ(response.requestId, QString());
        EXPECT_EQ(response.workstationId, QString());
        EXPECT_EQ(response.requestType, QString());
    }
}

TEST(OpiMessagesTest, DeviceRequestsAreReadPerTarget) {
    struct Case {
        const char* name;
        QString xml;
        OpiDeviceRequest expected;
    };
    // Wraps an Output element in a device request with id 5. An empty argument gives a request
    // without any output.
    auto request = [](const QString& output) {
        return QStringLiteral("<DeviceRequest RequestID=\"5\" RequestType=\"Output\" xmlns=\"") + kNs +
               QStringLiteral("\">") + output + QStringLiteral("</DeviceRequest>");
    };
    // The target decides what happens to the text. For the cashier display lines are trimmed,
    // empty ones dropped and the rest joined with a space, giving "Kaart aanbieden"; for a printer
    // they stay as sent, blank ones included, and nested lines are ignored. An unknown target
    // keeps its name but loses its text. Roots are matched without their prefix, and a foreign
    // root gives an empty request even though it has an id.
    const std::vector<Case> cases{
        {"cashier display",
         request(QStringLiteral("<Output OutDeviceTarget=\"CashierDisplay\"><TextLine>  Kaart  </TextLine>"
                                "<TextLine></TextLine><TextLine> aanbieden </TextLine></Output>")),
         OpiDeviceRequest{QStringLiteral("5"),
                          QStringLiteral("Kaart aanbieden"),
                          QStringLiteral("CashierDisplay"),
                          {},
                          {}}},
        {"printer",
         request(QStringLiteral("<Output OutDeviceTarget=\"Printer\"><TextLine>  CCV  </TextLine>"
                                "<TextLine/><Other><TextLine>nee</TextLine></Other></Output>")),
         OpiDeviceRequest{QStringLiteral("5"),
                          std::nullopt,
                          QStringLiteral("Printer"),
                          {QStringLiteral("  CCV  "), QString()},
                          {}}},
        {"journal printer",
         request(
             QStringLiteral("<Output OutDeviceTarget=\"JournalPrinter\"><TextLine>J</TextLine></Output>")),
         OpiDeviceRequest{
             QStringLiteral("5"), std::nullopt, QStringLiteral("JournalPrinter"), {QStringLiteral("J")}, {}}},
        {"unknown target",
         request(QStringLiteral("<Output OutDeviceTarget=\"Lamp\"><TextLine>J</TextLine></Output>")),
         OpiDeviceRequest{QStringLiteral("5"), std::nullopt, QStringLiteral("Lamp"), {}, {}}},
        {"no output", request(QString()),
         OpiDeviceRequest{QStringLiteral("5"), std::nullopt, QString(), {}, {}}},
        {"prefixed root",
         QStringLiteral("<o:DeviceRequest xmlns:o=\"") + kNs +
             QStringLiteral(
                 "\" RequestID=\"8\"><o:Output OutDeviceTarget=\"Printer\"><o:TextLine>p</o:TextLine>"
                 "</o:Output></o:DeviceRequest>"),
         OpiDeviceRequest{
             QStringLiteral("8"), std::nullopt, QStringLiteral("Printer"), {QStringLiteral("p")}, {}}},
        {"foreign root",
         QStringLiteral("<ServiceResponse RequestID=\"5\"><Output OutDeviceTarget=\"Printer\"/>"
                        "</ServiceResponse>"),
         OpiDeviceRequest{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = parseDevice(c.xml);
        EXPECT_EQ(parsed, c.expected);
        // Both printer targets count as printer output, also when there are no lines to print. The
        // expectation follows from the target of the case itself, so a new row needs no separate
        // flag.
        EXPECT_EQ(parsed.isPrinterOutput(),
                  c.expected.outDeviceTarget == QStringLiteral("Printer") ||
                      c.expected.outDeviceTarget == QStringLiteral("JournalPrinter"));
        EXPECT_FALSE(parsed.isEJournal());
    }
}

TEST(OpiMessagesTest, EJournalOutputBecomesSummaryLines) {
    struct Case {
        const char* name;
        QString journal;
        QStringList expected;
    };
    // Lines follow the order of the summary and not of the XML: the total comes after the card
    // although it was sent before it. A line made of two values appears as soon as one is present,
    // with the other left blank, as in "Terminal:   Merchant: M9". The T in the date becomes a
    // space, "Auth: " stays without a code, and an amount without a currency is shown in EUR.
    const std::vector<Case> cases{
        {"everything",
         QStringLiteral(
             "<ShopInfo><TerminalIdentifier> T1 </TerminalIdentifier>"
             "<MerchantUserIdentifier>M9</MerchantUserIdentifier></ShopInfo>"
             "<TransactionInfo><PeriodNumber>12</PeriodNumber><TransactionIdentifier>345"
             "</TransactionIdentifier><ServiceLabelName>BETALING</ServiceLabelName>"
             "<DateAndTime>2025-03-04T10:15:30</DateAndTime><AuthorisationCode>A1</AuthorisationCode>"
             "<TotalAmount Currency=\"USD\">12.05</TotalAmount>"
             "<TransactionResultText>Akkoord</TransactionResultText>"
             "<AcquirerIdentifier>ACQ</AcquirerIdentifier>"
             "<TrxTermTreatmentResult>00</TrxTermTreatmentResult></TransactionInfo>"
             "<CardInfo><CardLabelName>Maestro</CardLabelName><CardNumber>XXXX1234</CardNumber>"
             "<CardSequenceNumber>01</CardSequenceNumber><ExpirationDate>2712</ExpirationDate>"
             "</CardInfo>"),
         {"Terminal: T1  Merchant: M9", "Periode: 12  Transactie: 345", "BETALING",
          "2025-03-04 10:15:30   Auth: A1", "Maestro", "Kaart: XXXX1234", "Kaartnr: 01  Exp: 2712",
          "Totaal: 12.05 USD", "Akkoord", "Acquirer: ACQ", "Diagnose: 00"}},
        {"only a date and time",
         QStringLiteral("<TransactionInfo><DateAndTime>2025-03-04T10:15:30</DateAndTime></TransactionInfo>"),
         {"2025-03-04 10:15:30   Auth: "}},
        {"one side of a pair, amount without currency",
         QStringLiteral("<ShopInfo><MerchantUserIdentifier>M9</MerchantUserIdentifier></ShopInfo>"
                        "<TransactionInfo><TotalAmount>1.00</TotalAmount></TransactionInfo>"
                        "<CardInfo><ExpirationDate>2712</ExpirationDate></CardInfo>"),
         {"Terminal:   Merchant: M9", "Kaartnr:   Exp: 2712", "Totaal: 1.00 EUR"}},
        {"empty journal", QString(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed =
            parseDevice(QStringLiteral("<DeviceRequest RequestID=\"6\"><Output OutDeviceTarget=\"E-Journal\">"
                                       "<E-Journal>") +
                        c.journal + QStringLiteral("</E-Journal></Output></DeviceRequest>"));
        EXPECT_TRUE(parsed.isEJournal());
        EXPECT_FALSE(parsed.isPrinterOutput());
        EXPECT_EQ(parsed.eJournalLines, c.expected);
        // Journal output fills eJournalLines alone, so it reaches neither the display text nor the
        // print lines.
        EXPECT_EQ(parsed.displayText, std::nullopt);
        EXPECT_TRUE(parsed.printLines.isEmpty());
    }
}

TEST(OpiMessagesTest, TextThatIsNotXmlIsRefused) {
    // Empty text, plain text, a root that is never closed, two roots, and an attribute given
    // twice. The last two look like usable messages but are not well-formed XML.
    const std::vector<QString> inputs{
        QString(),
        QStringLiteral("not xml"),
        QStringLiteral("<CardServiceResponse OverallResult=\"Success\">"),
        QStringLiteral("<DeviceRequest></DeviceRequest><DeviceRequest/>"),
        QStringLiteral("<DeviceRequest RequestID=\"1\" RequestID=\"2\"/>"),
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.toStdString());
        // Written as try and catch because the message of the exception has to be examined.
        // ADD_FAILURE covers the case where nothing is thrown, which would otherwise pass
        // unnoticed.
        try {
            CcvItsOpiMessages::parseMessage(input);
            ADD_FAILURE() << "no exception";
        } catch (const OpiFormatException& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("OPI XML parse error: ")));
            // The refused text follows the separator unchanged, so the exception alone shows what
            // was received.
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("\n---\n") + input));
        }
    }
}

// A terminal message nested beyond what OPI uses is refused as unreadable while it is read: 100 000 levels
// used to overflow the stack, and 2 000 levels around 450 KB of text copied that text into every level.
TEST(OpiMessagesTest, HostileNestingIsRefusedAsNotXml) {
    // The levels lie inside a DeviceRequest root, so a depth of 30 means 31 open elements. The id
    // 7 lets the accepted case prove that the message was really read.
    const auto nested = [](int depth, const QString& inner) {
        return QStringLiteral("<DeviceRequest RequestID=\"7\">") + QStringLiteral("<a>").repeated(depth) +
               inner + QStringLiteral("</a>").repeated(depth) + QStringLiteral("</DeviceRequest>");
    };
    struct Case {
        const char* name;
        QString xml;
        bool refused;
    };
    // The second row never closes its elements, so it is invalid whatever its depth. The last row
    // guards the other side: the limit must leave room for ordinary nesting.
    const std::vector<Case> cases{
        {"100 000 nested elements", nested(100000, QString()), true},
        {"100 000 unclosed elements", QStringLiteral("<a>").repeated(100000), true},
        {"2 000 nested elements around 450 KB of text", nested(2000, QString(450 * 1024, QLatin1Char('x'))),
         true},
        {"nesting within the limit", nested(30, QStringLiteral("tekst")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One block serves both outcomes: coming back normally is right only for a row that is not
        // refused, and the exception only for one that is.
        try {
            const OpiMessage message = CcvItsOpiMessages::parseMessage(c.xml);
            EXPECT_FALSE(c.refused);
            EXPECT_EQ(std::get<OpiDeviceRequest>(message).requestId, QStringLiteral("7"));
        } catch (const OpiFormatException& e) {
            EXPECT_TRUE(c.refused);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("OPI XML parse error: ")));
        }
    }
    // The text of an element with mixed content is still its whole text, in document order.
    const OpiMessage printer = CcvItsOpiMessages::parseMessage(QStringLiteral(
        "<DeviceRequest RequestID=\"8\"><Output OutDeviceTarget=\"Printer\">"
        "<TextLine>a<b>b<i>c</i></b>d</TextLine>x<TextLine> e </TextLine></Output></DeviceRequest>"));
    // "a<b>b<i>c</i></b>d" gives "abcd", so text from inner elements is joined where it stands.
    // The loose "x" between the two TextLine elements belongs to neither and disappears.
    EXPECT_EQ(std::get<OpiDeviceRequest>(printer).printLines,
              (QStringList{QStringLiteral("abcd"), QStringLiteral(" e ")}));
}

// A message with a DTD is refused before anything in it is expanded: one 4 000-character entity referenced
// 20 000 times (62 KB on the wire) would otherwise grow into 80 million characters.
TEST(OpiMessagesTest, DtdAndEntityDeclarationsAreRefused) {
    const QString entity = QString(4000, QLatin1Char('x'));
    // The rest is an ordinary successful response, which leaves the declaration at the top as the
    // reason for refusal.
    const QString flood =
        QStringLiteral("<!DOCTYPE CardServiceResponse [<!ENTITY e \"") + entity + QStringLiteral("\">]>") +
        successResponse(QStringLiteral("<Terminal TerminalID=\"T\">") +
                        QStringLiteral("&e;").repeated(20000) + QStringLiteral("</Terminal>"));
    struct Case {
        const char* name;
        QString xml;
    };
    // Entities are tried in element text, in an attribute and as a reference to an external file.
    // The last row has a DTD that declares nothing: the DTD itself is enough for refusal, whether
    // or not an entity is used.
    const std::vector<Case> cases{
        {"entity flood", flood},
        {"entity in an attribute",
         QStringLiteral("<!DOCTYPE DeviceRequest [<!ENTITY id \"77\">]><DeviceRequest RequestID=\"&id;\"/>")},
        {"external entity",
         QStringLiteral("<!DOCTYPE DeviceRequest [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                        "<DeviceRequest RequestID=\"1\">&x;</DeviceRequest>")},
        {"a DTD without entities",
         QStringLiteral("<!DOCTYPE DeviceRequest><DeviceRequest RequestID=\"1\"/>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            CcvItsOpiMessages::parseMessage(c.xml);
            ADD_FAILURE() << "no exception";
        } catch (const OpiFormatException& e) {
            // The exact reason is checked, since a general parse error would not show that the DTD
            // was the cause. Only the first 200 characters are printed on failure, as the message
            // repeats the input and the flood alone is over 60 KB.
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("OPI XML parse error: DTD en entiteiten worden niet geaccepteerd\n---\n")))
                << e.message().left(200).toStdString();
        }
    }
    // The five entities XML itself defines are plain text, not declarations.
    EXPECT_EQ(
        parseDevice(QStringLiteral("<DeviceRequest RequestID=\"&lt;&amp;&gt;&quot;&apos;\"/>")).requestId,
        QStringLiteral("<&>\"'"));
}

} // namespace opi_messages_test
