/*
 * Converts a set of sales channels to and from comma-separated text and a JSON list, with none
 * standing for no stated restriction. Reading a list joins it to text and uses the text parser;
 * both writers go through writtenNames, so they give the same channels in the same order.
 */
#include "core/domain/kanaal_prijs.h"

#include <array>

namespace venquil {

namespace {

// The channels that are written, in their written order.
constexpr std::array<SalesChannel, 3> writtenChannels{SalesChannel::pos, SalesChannel::kiosk,
                                                      SalesChannel::webshop};

// The order comes from writtenChannels, not from the set, and a channel missing from that array is
// left out.
QStringList writtenNames(const SalesChannelSet& channels) {
    QStringList names;
    for (const SalesChannel channel : writtenChannels) {
        if (channels.contains(channel))
            names.append(toString(channel));
    }
    return names;
}

} // namespace

std::optional<SalesChannelSet> kanalenUitTekst(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    SalesChannelSet channels;
    for (const QString& part : text->split(QLatin1Char(','))) {
        // Names that do not parse are dropped and repeats merge; one known name is enough for a
        // result.
        if (const std::optional<SalesChannel> channel = parseSalesChannel(part.trimmed()))
            channels.insert(*channel);
    }
    if (channels.empty())
        return std::nullopt;
    return channels;
}

std::optional<SalesChannelSet> kanalenUitLijst(const Json& value) {
    if (!value.is_array())
        return std::nullopt;
    QStringList texts;
    for (const Json& item : value) {
        // Items that are not strings are skipped, and one string holding commas is later split
        // into several names.
        if (item.is_string())
            texts.append(item.get<QString>());
    }
    return kanalenUitTekst(texts.join(QLatin1Char(',')));
}

std::optional<QString> kanalenNaarTekst(const std::optional<SalesChannelSet>& channels) {
    if (!channels || channels->empty())
        return std::nullopt;
    return writtenNames(*channels).join(QLatin1Char(','));
}

std::optional<QStringList> kanalenNaarLijst(const std::optional<SalesChannelSet>& channels) {
    if (!channels || channels->empty())
        return std::nullopt;
    // Built from the names themselves: a set of only handheld gives an empty list, not a list holding "".
    return writtenNames(*channels);
}

std::optional<SalesChannelSet> normaliseerKanalen(const std::optional<SalesChannelSet>& channels) {
    if (!channels || channels->empty())
        return std::nullopt;
    bool allWritten = true;
    for (const SalesChannel channel : writtenChannels)
        allWritten = allWritten && channels->contains(channel);
    // The three written channels together count as no restriction, whatever else the set holds;
    // any other set comes back unchanged, including channels that are not written.
    if (allWritten)
        return std::nullopt;
    return channels;
}

} // namespace venquil
