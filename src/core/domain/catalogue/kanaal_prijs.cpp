#include "core/domain/catalogue/kanaal_prijs.h"

#include <array>

namespace venquil {

namespace {

// The channels that are written, in their written order. Handheld comes last, after the three that every
// reader has always known; it is written too, so that a set holding only handheld does not come back as the
// empty text, which reads as every channel.
constexpr std::array<SalesChannel, 4> kanaalPrijsWriteOrder{SalesChannel::pos, SalesChannel::kiosk,
                                                            SalesChannel::webshop, SalesChannel::handheld};

// The channels whose presence together means "every channel" to normaliseerKanalen.
constexpr std::array<SalesChannel, 3> kanaalPrijsEveryChannelMarks{SalesChannel::pos, SalesChannel::kiosk,
                                                                   SalesChannel::webshop};

QStringList kanaalPrijsWrittenNames(const SalesChannelSet& channels) {
    QStringList names;
    for (const SalesChannel channel : kanaalPrijsWriteOrder) {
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
        if (item.is_string())
            texts.append(item.get<QString>());
    }
    return kanalenUitTekst(texts.join(QLatin1Char(',')));
}

std::optional<QString> kanalenNaarTekst(const std::optional<SalesChannelSet>& channels) {
    if (!channels || channels->empty())
        return std::nullopt;
    return kanaalPrijsWrittenNames(*channels).join(QLatin1Char(','));
}

std::optional<QStringList> kanalenNaarLijst(const std::optional<SalesChannelSet>& channels) {
    if (!channels || channels->empty())
        return std::nullopt;
    return kanaalPrijsWrittenNames(*channels);
}

std::optional<SalesChannelSet> normaliseerKanalen(const std::optional<SalesChannelSet>& channels) {
    if (!channels || channels->empty())
        return std::nullopt;
    bool holdsAll = true;
    for (const SalesChannel channel : kanaalPrijsEveryChannelMarks)
        holdsAll = holdsAll && channels->contains(channel);
    if (holdsAll)
        return std::nullopt;
    return channels;
}

} // namespace venquil
