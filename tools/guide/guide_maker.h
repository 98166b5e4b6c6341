#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Generated programme guides in the provider's XMLTV form: every channel has programmes back to
// back over the days asked for, with titles and descriptions of plain words to search.
namespace GuideMaker {

struct Options {
    int channels = 60;
    // A channel's id ("ch7.demo"): what its live stream names as "epg_channel_id".
    QString channelId = QStringLiteral("ch%1.demo");
    qint64 from = 0; // the first programmes' start (Unix seconds)
    int days = 7;
    int minutes = 30;                         // each programme's length
    int descriptionWords = 12;                // a programme's description
    QString offset = QStringLiteral("+0100"); // the times' own offset, as guides write them
};

// The guide made piece by piece (never whole), each piece handed to `sink`; stops when `sink`
// answers false. False when it was stopped.
bool write(const Options& options, const std::function<bool(QByteArrayView)>& sink);
// The whole guide, for small ones.
QByteArray make(const Options& options);
// The guide packed with gzip, as providers serve it.
QByteArray gzip(QByteArrayView bytes);
// The guide gzip-packed into a file, made as it is written; false when it could not be written.
bool writeGzipFile(const Options& options, const QString& path);

// The title of a channel's programme at `slot` (its index of the day from midnight UTC).
QString title(int channel, qint64 slot);

} // namespace GuideMaker
