/*
 * Follows a text from the sales side to the customer display: `toon` on one channel calls that
 * channel's handler, the relay answers the call and hands the text to a forwarder, and the
 * forwarder posts it to a second channel, which emits `toonOntvangen`. An empty forwarder stands
 * for having no display. Delivery happens in the event loop, so a test has to let that run before
 * it looks for arrivals.
 */
#include "app/entry/klantendisplay_channel.h"
#include "runner/klantendisplay_relay.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace venquil;

namespace klantendisplay_relay_test {

using venquil::runner::answerKlantendisplayCall;
using venquil::runner::DisplayForwarder;

namespace {

using CallStatus = KlantendisplayChannel::CallStatus;

// The main window's side of the relay, without a window: the sales channel answered by the relay, its
// forwarder posting to a display channel.
struct RelayFixture {
    KlantendisplayChannel sales;
    KlantendisplayChannel display;
    DisplayForwarder forwarder;

    // The handler reads `forwarder` anew at each call, so a display connected later is used
    // without setting the handler again. It holds a pointer to this fixture, which therefore must
    // not be copied or moved.
    RelayFixture() {
        sales.setHandler([this](const QString& method, const QVariant& argument) {
            return answerKlantendisplayCall(method, argument, forwarder);
        });
    }
    void connectDisplay() {
        forwarder = [this](const QString& text) { display.sendToDisplay(text); };
    }
};

// The characters outside ASCII make a lossy text conversion on the way visible.
const QString kDisplayMessage = QStringLiteral(
    R"({"regels":[{"naam":"Koffie ☕","aantal":2.0,"totaalCent":640}],"totaalCent":640,"bedrijfsnaam":"Café"})");

} // namespace

TEST(KlantendisplayRelay, AnswersEachMethodAsTheChannelContractSays) {
    QStringList forwarded;
    const DisplayForwarder display = [&](const QString& text) { forwarded.append(text); };
    const DisplayForwarder none;

    const auto yes = answerKlantendisplayCall("heeftKlantendisplay", {}, display);
    EXPECT_EQ(yes.status, CallStatus::Success);
    EXPECT_EQ(yes.value, QVariant(true));
    const auto no = answerKlantendisplayCall("heeftKlantendisplay", {}, none);
    EXPECT_EQ(no.status, CallStatus::Success);
    EXPECT_EQ(no.value, QVariant(false));

    // "toon" succeeds without a value in every case; only a text with a display is passed on.
    for (const QVariant& argument : {QVariant(kDisplayMessage), QVariant(42), QVariant()}) {
        const auto shown = answerKlantendisplayCall("toon", argument, display);
        EXPECT_EQ(shown.status, CallStatus::Success);
        EXPECT_FALSE(shown.value.isValid());
        EXPECT_EQ(answerKlantendisplayCall("toon", argument, none).status, CallStatus::Success);
    }
    // One entry from six calls: the number 42 is not turned into the text "42", and the calls
    // without a display add nothing.
    EXPECT_EQ(forwarded, QStringList{kDisplayMessage});

    // "Toon" with a capital is refused, so method names are compared case-sensitively.
    for (const char* method : {"apparaatModel", "Toon", "bringSelfToForeground"}) {
        EXPECT_EQ(answerKlantendisplayCall(method, {}, display).status, CallStatus::NotImplemented) << method;
    }
}

TEST(KlantendisplayRelay, TextsReachTheDisplayUnchangedInOrderAfterTheSenderReturns) {
    RelayFixture relay;
    EXPECT_FALSE(relay.sales.heeftKlantendisplay());
    EXPECT_TRUE(relay.sales.toon(kDisplayMessage)); // no display yet: accepted, nothing arrives

    relay.connectDisplay();
    QSignalSpy received(&relay.display, &KlantendisplayChannel::toonOntvangen);
    EXPECT_TRUE(relay.sales.heeftKlantendisplay());
    EXPECT_TRUE(relay.sales.toon(kDisplayMessage));
    EXPECT_TRUE(relay.sales.toon(QStringLiteral("{}")));
    EXPECT_EQ(received.count(), 0); // posted, not delivered inside the sender's call

    // One wait may see one or both arrivals, so the loop waits again only while the second is
    // still due, and gives up after 2 seconds without a signal.
    ASSERT_TRUE(received.wait(2000));
    while (received.count() < 2 && received.wait(2000)) {
    }
    ASSERT_EQ(received.count(), 2);
    EXPECT_EQ(received.at(0).at(0).toString(), kDisplayMessage);
    // The text sent before there was a display is not kept for later: if it were, kDisplayMessage
    // would arrive twice and stand here instead of `{}`.
    EXPECT_EQ(received.at(1).at(0).toString(), QStringLiteral("{}"));
}

TEST(KlantendisplayRelay, AChannelWithoutHostOrWithAFailingHostMeansNoDisplay) {
    KlantendisplayChannel channel;
    // `invoke` tells why a call failed, while the two convenience calls reduce each such reason to
    // false.
    EXPECT_EQ(channel.invoke("heeftKlantendisplay").status, CallStatus::MissingHandler);
    EXPECT_FALSE(channel.heeftKlantendisplay());
    EXPECT_FALSE(channel.toon(kDisplayMessage));

    channel.setHandler([](const QString&, const QVariant&) {
        return KlantendisplayChannel::CallResult::error(QStringLiteral("kapot"));
    });
    const auto failed = channel.invoke("heeftKlantendisplay");
    EXPECT_EQ(failed.status, CallStatus::Error);
    EXPECT_EQ(failed.errorMessage, QStringLiteral("kapot"));
    EXPECT_FALSE(channel.heeftKlantendisplay());

    // An answer that is not a boolean is no display either.
    channel.setHandler([](const QString&, const QVariant&) {
        // QVariant would convert the text "true" to a true boolean, so the channel has to look at
        // the type of the answer and not just convert it.
        return KlantendisplayChannel::CallResult::success(QStringLiteral("true"));
    });
    EXPECT_FALSE(channel.heeftKlantendisplay());

    // An empty function takes the handler away and brings the channel back to its first state.
    channel.setHandler({});
    EXPECT_FALSE(channel.hasHandler());
    EXPECT_EQ(channel.invoke("toon", kDisplayMessage).status, CallStatus::MissingHandler);
}

} // namespace klantendisplay_relay_test
