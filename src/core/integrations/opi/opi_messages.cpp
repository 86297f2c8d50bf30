/*
 * Builds the XML text sent to a card terminal and turns the XML received from it into plain
 * records. Outgoing messages are joined from small string helpers that do not escape by
 * themselves, so a text from outside is escaped or reduced to digits before it reaches an
 * attribute. Incoming text goes through two steps: parseTree reads the whole document into a tree,
 * then parseMessage chooses a parser by the root's name and copies the values out. Tree nodes
 * point into the character buffer of their document and are usable only while it lives; the
 * returned records own their strings. Nothing but constants is kept between calls.
 */
#include "core/integrations/opi/opi_messages.h"

#include "core/xml/peer_xml.h"

#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <vector>

namespace venquil {

namespace {

// Built at first use and shared afterwards, so no caller depends on the order in which static
// objects are set up.
const QString& kCrLf() {
    static const QString value = QStringLiteral("\r\n");
    return value;
}
const QString& kDeclaration() {
    static const QString value = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    return value;
}

// Terminal messages nest a handful of levels. A deeper document is refused while it is read, before the
// tree grows, so neither building, walking nor freeing the tree can exhaust the stack.
constexpr std::size_t kOpiMaxElementDepth = 32;

// A parsed element: local name, attributes by local name, direct children and its whole text content. The
// character data of the whole document is kept once, in document order; an element's text is the stretch of
// it between its start and end tag, so nested elements cost no copies of their text.
struct OpiXmlNode {
    QString name;
    QXmlStreamAttributes attributes;
    std::vector<std::unique_ptr<OpiXmlNode>> children;
    // Borrowed from the OpiXmlDocument that owns the tree. The document has to stay at its address
    // while nodes are read, which is why it is held by pointer.
    const QString* characters = nullptr;
    // Offsets into the shared characters. For <a>x<b>yz</b>w</a> the buffer is "xyzw": a covers 0
    // to 4 and b covers 1 to 3, so the text of a includes that of b.
    qsizetype textBegin = 0;
    qsizetype textEnd = 0;

    // Returns a copy that outlives the tree. White space is kept; callers that do not want it trim
    // the result.
    QString text() const { return characters->mid(textBegin, textEnd - textBegin); }

    // The first attribute with that local name wins. An absent attribute gives nullopt and an
    // empty one an empty string; parseReceiptData relies on that difference for its fallbacks.
    std::optional<QString> attribute(const QString& attributeName) const {
        for (const auto& a : attributes) {
            if (a.name() == attributeName)
                return a.value().toString();
        }
        return std::nullopt;
    }
    QString attributeOrEmpty(const QString& attributeName) const {
        return attribute(attributeName).value_or(QString());
    }
    // Looks at direct children only and returns the first match, or null. The pointer is borrowed
    // from the tree.
    const OpiXmlNode* child(const QString& childName) const {
        for (const auto& c : children) {
            if (c->name == childName)
                return c.get();
        }
        return nullptr;
    }
    // A missing child and an empty one both give an empty string, so callers can test isEmpty()
    // without a null check.
    QString childText(const QString& childName) const {
        const OpiXmlNode* c = child(childName);
        return c ? c->text().trimmed() : QString();
    }
    // The first element of that name below this one, in document order.
    const OpiXmlNode* firstBelow(const QString& elementName) const {
        // A child is tested before its own descendants, and these before the next sibling; that
        // gives document order. The recursion is bounded by the depth limit of parseTree.
        for (const auto& c : children) {
            if (c->name == elementName)
                return c.get();
            if (const OpiXmlNode* found = c->firstBelow(elementName))
                return found;
        }
        return nullptr;
    }
    // Descends into matching elements as well, so a match nested in another match is visited too,
    // the outer one first.
    void forEachBelow(const QString& elementName, const std::function<void(const OpiXmlNode&)>& visit) const {
        for (const auto& c : children) {
            if (c->name == elementName)
                visit(*c);
            c->forEachBelow(elementName, visit);
        }
    }
};

struct OpiXmlDocument {
    QString characters;
    std::unique_ptr<OpiXmlNode> root;
};

// Gives the refusals of parseTree one format: the reason, a separating line and the complete
// received text.
OpiFormatException opiParseError(const QString& error, const QString& xml) {
    return OpiFormatException(QStringLiteral("OPI XML parse error: ") + error + QStringLiteral("\n---\n") +
                              xml);
}

// Reads the document in one pass with a stack of open elements: a start tag adds a node below the
// top of the stack, an end tag closes the top. Returns a document with a root or throws
// OpiFormatException, so callers need not test the root for null.
std::unique_ptr<OpiXmlDocument> parseTree(const QString& xml) {
    QXmlStreamReader reader(xml);
    auto document = std::make_unique<OpiXmlDocument>();
    // Plain pointers stay valid here because each node lives on the heap; when a children vector
    // grows, only its unique_ptrs move.
    std::vector<OpiXmlNode*> open;
    while (!reader.atEnd()) {
        // A DTD is refused before its entities can be expanded: an entity flood costs only its own bytes.
        if (isRefusedPeerXmlToken(reader.readNext()))
            throw opiParseError(peerXmlRefusalText(), xml);
        if (reader.isStartElement()) {
            // The stack holds the ancestors of the new element. With 31 open the 32nd level is
            // still accepted; with 32 open the 33rd is refused before its node is made.
            if (open.size() >= kOpiMaxElementDepth)
                throw opiParseError(
                    QStringLiteral("elements nested deeper than %1 levels").arg(kOpiMaxElementDepth), xml);
            auto node = std::make_unique<OpiXmlNode>();
            node->name = reader.name().toString();
            node->attributes = reader.attributes();
            node->characters = &document->characters;
            // Both offsets start at the current end of the buffer; the end tag moves textEnd past
            // everything read in between.
            node->textBegin = node->textEnd = document->characters.size();
            // Taken before the move below, which leaves node empty.
            OpiXmlNode* raw = node.get();
            if (open.empty())
                document->root = std::move(node);
            else
                open.back()->children.push_back(std::move(node));
            open.push_back(raw);
        } else if (reader.isEndElement()) {
            if (!open.empty()) {
                open.back()->textEnd = document->characters.size();
                open.pop_back();
            }
        } else if (reader.isCharacters() && !open.empty()) {
            // Text of all levels goes into the one buffer. Characters outside the root are
            // skipped, since no element is open there.
            document->characters += reader.text();
        }
    }
    // The loop also ends on a reader error, for example when the text stops halfway through an
    // element, so the error has to be looked at before the tree is handed out.
    if (reader.hasError() || !document->root)
        throw opiParseError(reader.hasError() ? reader.errorString() : QStringLiteral("no root element"),
                            xml);
    return document;
}

QString indent(int level) {
    return QString(level * 2, QLatin1Char(' '));
}

// Writes the text as it stands. The callers here pass fixed words or a timestamp, none of which
// contains markup; any other text would have to be escaped first.
QString leaf(int level, const QString& name, const QString& text) {
    return indent(level) + QLatin1Char('<') + name + QLatin1Char('>') + text + QStringLiteral("</") + name +
           QLatin1Char('>') + kCrLf();
}

// The value must arrive ready for an attribute. Escaping is left to the caller, because doing it
// twice would change the text.
QString attr(const QString& name, const QString& value) {
    return QLatin1Char(' ') + name + QStringLiteral("=\"") + value + QLatin1Char('"');
}

// Opening line of a card service request root.
QString requestRoot(const QString& workstationId, const QString& requestId, const QString& requestType) {
    // Escapes the workstation id itself, so callers pass it raw, but expects a request id that is
    // already numeric or escaped. The element stays open: the caller adds the body and ends with
    // kRequestClose().
    return kDeclaration() + kCrLf() + QStringLiteral("<CardServiceRequest") +
           attr(QStringLiteral("WorkstationID"), CcvItsOpiMessages::escape(workstationId)) +
           attr(QStringLiteral("RequestID"), requestId) + attr(QStringLiteral("RequestType"), requestType) +
           attr(QStringLiteral("xmlns"), CcvItsOpiMessages::kNamespace()) + QLatin1Char('>') + kCrLf();
}

// The flag adds both the RequestTransactionInformation attribute and the JournalPrinterStatus
// element; of the builders here, only the ticket reprint sets it.
QString posData(const QDateTime& now, bool withTransactionInformation) {
    QString out =
        indent(1) + QStringLiteral("<POSdata") + attr(QStringLiteral("LanguageCode"), QStringLiteral("nl"));
    if (withTransactionInformation)
        out += attr(QStringLiteral("RequestTransactionInformation"), QStringLiteral("true"));
    out += QLatin1Char('>') + kCrLf();
    out += leaf(2, QStringLiteral("POSTimeStamp"), CcvItsOpiMessages::isoTimestamp(now));
    out += leaf(2, QStringLiteral("ShiftNumber"), QStringLiteral("0"));
    out += leaf(2, QStringLiteral("PrinterStatus"), QStringLiteral("Available"));
    out += leaf(2, QStringLiteral("E-JournalStatus"), QStringLiteral("Available"));
    if (withTransactionInformation)
        out += leaf(2, QStringLiteral("JournalPrinterStatus"), QStringLiteral("Available"));
    out += indent(1) + QStringLiteral("</POSdata>") + kCrLf();
    return out;
}

const QString& kRequestClose() {
    static const QString value = QStringLiteral("</CardServiceRequest>");
    return value;
}

// Searches the three elements at any depth and uses the first of each. A missing element is no
// error: the fields that depend on it end up empty.
OpiReceiptData parseReceiptData(const OpiXmlNode& root) {
    OpiReceiptData data;
    const OpiXmlNode* authorisation = root.firstBelow(QStringLiteral("Authorisation"));
    const OpiXmlNode* terminal = root.firstBelow(QStringLiteral("Terminal"));
    const OpiXmlNode* tender = root.firstBelow(QStringLiteral("Tender"));

    // The trimmed attribute of the element when present, else the fallback.
    auto attributeOr = [](const OpiXmlNode* node, const QString& name,
                          const std::function<QString()>& fallback) {
        // Presence decides, not content: an attribute that is there but empty is used, and the
        // fallback is not called.
        if (node) {
            if (auto value = node->attribute(name))
                return value->trimmed();
        }
        return fallback();
    };
    auto childTextOf = [](const OpiXmlNode* node, const QString& name) {
        // Captures the pointer and the name by value, because the returned function runs after the
        // parameters of childTextOf are gone.
        return [node, name] { return node ? node->childText(name) : QString(); };
    };

    data.authCode = attributeOr(authorisation, QStringLiteral("ApprovalCode"),
                                childTextOf(authorisation, QStringLiteral("AuthorisationCode")));
    data.terminalId = attributeOr(terminal, QStringLiteral("TerminalID"),
                                  childTextOf(terminal, QStringLiteral("TerminalID")));
    // The two sources lie in different elements: the attribute on Authorisation comes first, then
    // the CardCircuit child of Tender. The masked card number below is found the same way.
    data.cardType = attributeOr(authorisation, QStringLiteral("CardCircuit"),
                                childTextOf(tender, QStringLiteral("CardCircuit")));
    data.maskedPan = attributeOr(authorisation, QStringLiteral("MaskedCardNumber"),
                                 childTextOf(tender, QStringLiteral("CardPAN")));

    auto flag = [&root](const QString& name) {
        // Only the word "true", in any case and with blanks around it, sets a flag; "1", an empty
        // value or a missing attribute gives false.
        return root.attributeOrEmpty(name).trimmed().toLower() == QStringLiteral("true");
    };
    data.signatureRequired = flag(QStringLiteral("SignatureRequired"));
    data.identificationRequired = flag(QStringLiteral("IdentificationRequired"));

    root.forEachBelow(QStringLiteral("PrintData"), [&data](const OpiXmlNode& printData) {
        const QString printer = printData.attributeOrEmpty(QStringLiteral("PrinterName")).toLower();
        // "JournalPrinter" goes to the merchant's lines; "Printer", an unknown name or no name at
        // all goes to the customer's.
        const bool merchant =
            printer.contains(QStringLiteral("journal")) || printer.contains(QStringLiteral("merchant"));
        // A reference to the chosen list, so several PrintData blocks for the same side are
        // appended in document order.
        QStringList& lines = merchant ? data.merchantReceiptLines : data.customerReceiptLines;
        for (const auto& child : printData.children) {
            // Not trimmed: leading blanks and empty lines are part of the receipt's layout.
            if (child->name == QStringLiteral("PrintLine"))
                lines.append(child->text());
        }
    });
    return data;
}

OpiCardServiceResponse parseCardServiceResponse(const OpiXmlNode& root) {
    OpiCardServiceResponse response;
    response.requestId = root.attributeOrEmpty(QStringLiteral("RequestID"));
    response.workstationId = root.attributeOrEmpty(QStringLiteral("WorkstationID"));
    response.requestType = root.attributeOrEmpty(QStringLiteral("RequestType"));
    // Passes the optional on, so a response without the attribute becomes unknown.
    response.overallResult = opiOverallResultFromString(root.attribute(QStringLiteral("OverallResult")));
    if (response.overallResult == OpiOverallResult::success)
        response.receiptData = parseReceiptData(root);
    return response;
}

// Turns the journal's fields into readable lines in a fixed order and leaves out lines whose
// deciding values are empty. Without an E-Journal element the list is empty.
QStringList parseEJournalToLines(const OpiXmlNode& output) {
    QStringList lines;
    const OpiXmlNode* journal = output.child(QStringLiteral("E-Journal"));
    if (!journal)
        return lines;
    const OpiXmlNode* shop = journal->child(QStringLiteral("ShopInfo"));
    const OpiXmlNode* transaction = journal->child(QStringLiteral("TransactionInfo"));
    const OpiXmlNode* card = journal->child(QStringLiteral("CardInfo"));
    // Accepts a null section, so a journal without, say, CardInfo simply yields empty texts for
    // it.
    auto value = [](const OpiXmlNode* node, const char* name) {
        return node ? node->childText(QString::fromLatin1(name)) : QString();
    };

    const QString terminal = value(shop, "TerminalIdentifier");
    const QString merchant = value(shop, "MerchantUserIdentifier");
    // One of the two values is enough for the line; the other label is then printed with nothing
    // behind it. The period and card sequence lines work alike.
    if (!terminal.isEmpty() || !merchant.isEmpty())
        lines.append(QStringLiteral("Terminal: ") + terminal + QStringLiteral("  Merchant: ") + merchant);
    const QString period = value(transaction, "PeriodNumber");
    const QString transactionId = value(transaction, "TransactionIdentifier");
    if (!period.isEmpty() || !transactionId.isEmpty())
        lines.append(QStringLiteral("Periode: ") + period + QStringLiteral("  Transactie: ") + transactionId);
    const QString service = value(transaction, "ServiceLabelName");
    if (!service.isEmpty())
        lines.append(service);
    QString dateTime = value(transaction, "DateAndTime");
    // The replacement changes dateTime itself, hence no const. The "Auth: " label is written even
    // when there is no authorisation code.
    if (!dateTime.isEmpty())
        lines.append(dateTime.replace(QLatin1Char('T'), QLatin1Char(' ')) + QStringLiteral("   Auth: ") +
                     value(transaction, "AuthorisationCode"));
    const QString cardLabel = value(card, "CardLabelName");
    if (!cardLabel.isEmpty())
        lines.append(cardLabel);
    const QString cardNumber = value(card, "CardNumber");
    if (!cardNumber.isEmpty())
        lines.append(QStringLiteral("Kaart: ") + cardNumber);
    const QString sequence = value(card, "CardSequenceNumber");
    const QString expiry = value(card, "ExpirationDate");
    if (!sequence.isEmpty() || !expiry.isEmpty())
        lines.append(QStringLiteral("Kaartnr: ") + sequence + QStringLiteral("  Exp: ") + expiry);
    const QString amount = value(transaction, "TotalAmount");
    if (!amount.isEmpty()) {
        // Neither pointer needs a null check: a non-empty amount proves that the section and its
        // TotalAmount child exist. An amount "12.50" without a Currency attribute gives "Totaal:
        // 12.50 EUR".
        const OpiXmlNode* total = transaction->child(QStringLiteral("TotalAmount"));
        const QString currency = total->attribute(QStringLiteral("Currency")).value_or(QStringLiteral("EUR"));
        lines.append(QStringLiteral("Totaal: ") + amount + QLatin1Char(' ') + currency);
    }
    const QString resultText = value(transaction, "TransactionResultText");
    if (!resultText.isEmpty())
        lines.append(resultText);
    const QString acquirer = value(transaction, "AcquirerIdentifier");
    if (!acquirer.isEmpty())
        lines.append(QStringLiteral("Acquirer: ") + acquirer);
    const QString treatment = value(transaction, "TrxTermTreatmentResult");
    if (!treatment.isEmpty())
        lines.append(QStringLiteral("Diagnose: ") + treatment);
    return lines;
}

// The output target decides which one field is filled. Without an Output element, or with a target
// not listed, displayText stays unset and both lists stay empty.
OpiDeviceRequest parseDeviceRequest(const OpiXmlNode& root) {
    OpiDeviceRequest request;
    request.requestId = root.attributeOrEmpty(QStringLiteral("RequestID"));
    const OpiXmlNode* output = root.child(QStringLiteral("Output"));
    if (!output)
        return request;
    request.outDeviceTarget = output->attributeOrEmpty(QStringLiteral("OutDeviceTarget"));
    // Collects the TextLine children untrimmed and with blank lines, as printing needs them; the
    // display branch cleans them up itself.
    auto textLines = [output] {
        QStringList lines;
        for (const auto& child : output->children) {
            if (child->name == QStringLiteral("TextLine"))
                lines.append(child->text());
        }
        return lines;
    };
    const QString& target = request.outDeviceTarget;
    // Lines " Even ", "" and "geduld" become "Even geduld". If all lines are blank, displayText is
    // set but empty, which differs from the unset value of the other targets.
    if (target == QStringLiteral("CashierDisplay")) {
        QStringList parts;
        for (const QString& line : textLines()) {
            if (!line.trimmed().isEmpty())
                parts.append(line.trimmed());
        }
        request.displayText = parts.join(QLatin1Char(' ')).trimmed();
    } else if (target == QStringLiteral("Printer") || target == QStringLiteral("JournalPrinter")) {
        request.printLines = textLines();
    } else if (target == QStringLiteral("E-Journal")) {
        request.eJournalLines = parseEJournalToLines(*output);
    }
    return request;
}

} // namespace

QString toString(OpiRequestType type) {
    switch (type) {
    case OpiRequestType::cardPayment:
        return QStringLiteral("CardPayment");
    }
    // Reached only for a value outside the enumerators. As the switch has no default, compilers
    // can warn when a new type is not handled.
    return QStringLiteral("CardPayment");
}

OpiOverallResult opiOverallResultFromString(const std::optional<QString>& text) {
    if (!text)
        return OpiOverallResult::unknown;
    const QString value = text->trimmed().toLower();
    struct Known {
        const char* name;
        OpiOverallResult result;
    };
    // Names must be in lower case, because the received text is lowered before the comparison: "
    // DeviceUnavailable " is looked up as "deviceunavailable".
    static const Known known[] = {
        {"success", OpiOverallResult::success},
        {"failure", OpiOverallResult::failure},
        {"deviceunavailable", OpiOverallResult::deviceUnavailable},
        {"printlastticket", OpiOverallResult::printLastTicket},
        {"parsingerror", OpiOverallResult::parsingError},
        {"validationerror", OpiOverallResult::validationError},
        {"missingmandatorydata", OpiOverallResult::missingMandatoryData},
    };
    for (const auto& k : known) {
        if (value == QLatin1String(k.name))
            return k.result;
    }
    return OpiOverallResult::unknown;
}

Json OpiReceiptData::toJson() const {
    Json json = Json::object();
    json["provider"] = "ccv_its";
    json["authCode"] = authCode;
    json["terminalId"] = terminalId;
    json["cardType"] = cardType;
    json["maskedPan"] = maskedPan;
    // Created as an array explicitly, so that no lines give [] and not null.
    Json customer = Json::array();
    for (const QString& line : customerReceiptLines)
        customer.push_back(line);
    json["customerReceiptLines"] = std::move(customer);
    Json merchant = Json::array();
    for (const QString& line : merchantReceiptLines)
        merchant.push_back(line);
    json["merchantReceiptLines"] = std::move(merchant);
    json["signatureRequired"] = signatureRequired;
    json["identificationRequired"] = identificationRequired;
    return json;
}

QString OpiReceiptData::toJsonString() const {
    return jsonText(toJson());
}

// Matches the targets for which parseDeviceRequest fills printLines; the two must change together.
// The comparison is case-sensitive.
bool OpiDeviceRequest::isPrinterOutput() const {
    return outDeviceTarget == QStringLiteral("Printer") ||
           outDeviceTarget == QStringLiteral("JournalPrinter");
}

bool OpiDeviceRequest::isEJournal() const {
    return outDeviceTarget == QStringLiteral("E-Journal");
}

// Hashes the UTF-16 units with factor 31, then maps the result to 1 to 99999999, so the id is
// never zero. "ab" gives 97 * 31 + 98 = 3105 and thus "3106"; empty text gives "1". Reducing at
// each step keeps h below 2^31, so the product cannot overflow. Different texts can share an id.
QString CcvItsOpiMessages::toNumericRequestId(const QString& text) {
    constexpr qint64 kModulus = qint64(1) << 31;
    qint64 h = 0;
    for (const QChar c : text)
        h = (h * 31 + c.unicode()) % kModulus;
    return QString::number(h % 99999999 + 1);
}

QString CcvItsOpiMessages::escape(const QString& text) {
    QString out = text;
    // The ampersand has to go first; otherwise the ampersands inserted by the later replacements
    // would be escaped again. Apostrophes may stay, since attr() quotes with double quotes.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

QString CcvItsOpiMessages::formatAmount(qint64 cents) {
    // The sign is written separately, because integer division would lose it for small amounts: -5
    // becomes "-0.05". The cents are padded to two digits, so 1205 becomes "12.05".
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    return sign + QString::number(magnitude / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

QString CcvItsOpiMessages::isoTimestamp(const QDateTime& time) {
    // Millisecond precision: the microseconds of a QDateTime are always zero and so never written.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

// The idempotency key goes out as its numeric id, and the amount as euros: 1250 cents become
// 12.50. The card circuit collection is sent empty, so it names no circuit.
QString CcvItsOpiMessages::buildCardServiceRequest(const OpiCardServiceRequest& request, const Clock& clock) {
    QString out = requestRoot(request.workstationId, toNumericRequestId(request.requestId),
                              toString(request.requestType));
    out += posData(clock.nowUtc(), false);
    out += indent(1) + QStringLiteral("<TotalAmount") +
           attr(QStringLiteral("Currency"), QStringLiteral("EUR")) + QLatin1Char('>') +
           formatAmount(request.amountCents) + QStringLiteral("</TotalAmount>") + kCrLf();
    out += indent(1) + QStringLiteral("<CardCircuitCollection>") + kCrLf();
    out += indent(1) + QStringLiteral("</CardCircuitCollection>") + kCrLf();
    return out + kRequestClose();
}

// Takes the same key as the payment and hashes it the same way, which makes both ids equal. An id
// that is already numeric must not be passed: "123" would become "48691".
QString CcvItsOpiMessages::buildAbortRequest(const QString& requestId, const QString& workstationId,
                                             const Clock& clock) {
    return requestRoot(workstationId, toNumericRequestId(requestId), QStringLiteral("AbortRequest")) +
           posData(clock.nowUtc(), false) + kRequestClose();
}

QString CcvItsOpiMessages::buildTicketReprint(const QString& requestId, const QString& workstationId,
                                              const Clock& clock) {
    // The caller passes a numeric id; escaping keeps any other text from breaking the message.
    return requestRoot(workstationId, escape(requestId), QStringLiteral("TicketReprint")) +
           posData(clock.nowUtc(), true) + kRequestClose();
}

// A single closed element without declaration or POSdata, so it does not go through requestRoot.
QString CcvItsOpiMessages::buildRepeatLastMessage(const QString& workstationId) {
    return QStringLiteral("<RepeatLastMessage") +
           attr(QStringLiteral("WorkstationID"), escape(workstationId)) +
           attr(QStringLiteral("xmlns"), kNamespace()) + QStringLiteral("/>");
}

// Both results are fixed to Success; the caller decides whether and when this answer is due.
QString CcvItsOpiMessages::buildDeviceResponse(const QString& target, const QString& requestId,
                                               const QString& workstationId) {
    QString out = QStringLiteral("<DeviceResponse") +
                  attr(QStringLiteral("WorkstationID"), escape(workstationId)) +
                  attr(QStringLiteral("RequestID"), escape(requestId)) +
                  attr(QStringLiteral("RequestType"), QStringLiteral("Output")) +
                  attr(QStringLiteral("OverallResult"), QStringLiteral("Success")) +
                  attr(QStringLiteral("xmlns"), kNamespace());
    // Only these targets get an Output element, the others a closed root. This also means that the
    // target written below equals one of three fixed words and needs no escaping.
    const bool withOutput = target == QStringLiteral("Printer") ||
                            target == QStringLiteral("JournalPrinter") ||
                            target == QStringLiteral("E-Journal");
    if (!withOutput)
        return out + QStringLiteral("/>");
    return out + QStringLiteral("><Output") + attr(QStringLiteral("OutDeviceTarget"), target) +
           attr(QStringLiteral("OutResult"), QStringLiteral("Success")) +
           QStringLiteral("></Output></DeviceResponse>");
}

// Keeps the document alive until the record is built, as the parsers read through pointers into
// it.
OpiMessage CcvItsOpiMessages::parseMessage(const QString& xml) {
    const std::unique_ptr<OpiXmlDocument> document = parseTree(xml);
    const OpiXmlNode& root = *document->root;
    if (root.name == QStringLiteral("DeviceRequest"))
        return parseDeviceRequest(root);
    if (root.name == QStringLiteral("CardServiceResponse"))
        return parseCardServiceResponse(root);
    // Has an empty request id and target, so isPrinterOutput() and isEJournal() are both false for
    // it.
    return OpiDeviceRequest{};
}

} // namespace venquil
