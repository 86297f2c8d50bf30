/*
 * Checks how a restriction to certain sales channels is read from text or JSON, written back, and
 * simplified. A missing set means there is no restriction, and unusable input also ends up there.
 * The expected values are compared through one helper that turns a set into a short string. The
 * round trip test ties readers and writers together, so a change to one side has to be matched on
 * the other.
 */
#include "core/domain/catalogue/kanaal_prijs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace venquil::kanaal_prijs_test {
namespace {

using C = SalesChannel;

// Keeps a missing set apart from an empty one: the first gives "<all>", the second "{}". Names
// follow the iteration order of the set, which puts webshop before kiosk, unlike the stored text.
std::string describe(const std::optional<SalesChannelSet>& channels) {
    if (!channels)
        return "<all>";
    QStringList names;
    for (const SalesChannel channel : *channels)
        names.append(toString(channel));
    return "{" + names.join(' ').toStdString() + "}";
}

TEST(KanaalPrijsTest, ChannelsFromText) {
    struct Case {
        std::optional<QString> text;
        std::string expected;
    };
    // Names are trimmed, matched without regard to case, and duplicates collapse. One unknown name
    // drops the whole restriction: "Kiosk,tv" gives "<all>", not "{kiosk}".
    const std::vector<Case> cases = {
        {QStringLiteral(" kiosk, POS ,webshop "), "{webshop kiosk}"},
        {QStringLiteral("pos,kiosk,webshop,handheld"), "{pos webshop kiosk handheld}"},
        {QStringLiteral("pos,pos"), "{pos}"},
        {QStringLiteral("Kiosk,tv"), "<all>"},
        {QStringLiteral("  "), "<all>"},
        {QString(), "<all>"},
        {std::nullopt, "<all>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(kanalenUitTekst(c.text)), c.expected) << c.text.value_or("<none>").toStdString();
}

TEST(KanaalPrijsTest, ChannelsFromList) {
    struct Case {
        Json value;
        std::string expected;
    };
    // Entries that are not strings are skipped, so the 3 and the null leave pos and webshop
    // standing. A value that is not an array gives no restriction, even the text "pos,kiosk" that
    // the text reader would accept.
    const std::vector<Case> cases = {
        {Json::array({"pos", "kiosk"}), "{pos kiosk}"},
        {Json::array({"pos", 3, nullptr, " webshop "}), "{pos webshop}"},
        {Json::array(), "<all>"},
        {Json::array({"tv"}), "<all>"},
        {Json("pos,kiosk"), "<all>"},
        {Json(nullptr), "<all>"},
        {Json::object({{"pos", true}}), "<all>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(kanalenUitLijst(c.value)), c.expected) << c.value.dump();
}

TEST(KanaalPrijsTest, StoredForms) {
    struct Case {
        std::optional<SalesChannelSet> channels;
        std::optional<QString> text;
        std::optional<QStringList> list;
    };
    // The sets are filled in mixed order on purpose: output follows the fixed order pos, kiosk,
    // webshop, handheld. An empty set is written as no value, the same as a missing one, so the
    // two can't be told apart once stored.
    const std::vector<Case> cases = {
        {SalesChannelSet{C::webshop, C::pos}, QStringLiteral("pos,webshop"), QStringList{"pos", "webshop"}},
        {SalesChannelSet{C::webshop, C::kiosk, C::pos}, QStringLiteral("pos,kiosk,webshop"),
         QStringList{"pos", "kiosk", "webshop"}},
        {SalesChannelSet{C::handheld, C::kiosk}, QStringLiteral("kiosk,handheld"),
         QStringList{"kiosk", "handheld"}},
        {SalesChannelSet{C::handheld}, QStringLiteral("handheld"), QStringList{"handheld"}},
        {SalesChannelSet{C::handheld, C::webshop, C::kiosk, C::pos},
         QStringLiteral("pos,kiosk,webshop,handheld"), QStringList{"pos", "kiosk", "webshop", "handheld"}},
        {SalesChannelSet{}, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kanalenNaarTekst(c.channels), c.text) << describe(c.channels);
        EXPECT_EQ(kanalenNaarLijst(c.channels), c.list) << describe(c.channels);
    }
}

// Every restriction reads back as itself, from the stored text and from the list a peer receives; none of
// them comes back as "every channel".
TEST(KanaalPrijsTest, EveryRestrictionSurvivesARoundTrip) {
    const std::vector<C> all = {C::pos, C::webshop, C::kiosk, C::handheld};
    // Each bit stands for one channel, so masks 1 to 15 give the 15 non-empty subsets; mask 5, for
    // instance, is pos and kiosk. Mask 0 is left out because an empty set has no stored form. Mask
    // 15 must come back as four named channels, since reading does not simplify a full set.
    for (unsigned mask = 1; mask < (1u << all.size()); ++mask) {
        SalesChannelSet channels;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (mask & (1u << i))
                channels.insert(all[i]);
        const std::optional<QString> text = kanalenNaarTekst(channels);
        // Stops the test when there is no text, because the next check dereferences it in its
        // failure message.
        ASSERT_TRUE(text) << describe(channels);
        EXPECT_EQ(describe(kanalenUitTekst(text)), describe(channels)) << text->toStdString();

        Json list = Json::array();
        for (const QString& name : kanalenNaarLijst(channels).value_or(QStringList{}))
            list.push_back(name);
        EXPECT_EQ(describe(kanalenUitLijst(list)), describe(channels)) << list.dump();
    }
}

TEST(KanaalPrijsTest, Normalise) {
    struct Case {
        std::optional<SalesChannelSet> channels;
        std::string expected;
    };
    // Pos, kiosk and webshop together already count as no restriction, with or without handheld.
    // Pos and kiosk stay a restriction because webshop is missing, and handheld alone stays one
    // too.
    const std::vector<Case> cases = {
        {SalesChannelSet{C::pos, C::kiosk, C::webshop, C::handheld}, "<all>"},
        {SalesChannelSet{C::pos, C::kiosk, C::webshop}, "<all>"},
        {SalesChannelSet{C::pos, C::kiosk}, "{pos kiosk}"},
        {SalesChannelSet{C::handheld}, "{handheld}"},
        {SalesChannelSet{}, "<all>"},
        {std::nullopt, "<all>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(normaliseerKanalen(c.channels)), c.expected) << describe(c.channels);
}

} // namespace
} // namespace venquil::kanaal_prijs_test
