#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <boost/json/value.hpp>

// An external subtitle file that the provider lists in an answer.
struct ProviderSubtitle {
    QString url;   // exactly as it stood in the answer
    QString label; // shown in the subtitle menu and handed to the player as the track title

    bool operator==(const ProviderSubtitle&) const = default;
};

Q_DECLARE_METATYPE(ProviderSubtitle)

// Every subtitle address in `value`, wherever it stands (bare texts, list items, objects with
// an address and a label, at any depth), in the order of first finding, each address once.
QList<ProviderSubtitle> findProviderSubtitles(const boost::json::value& value);
