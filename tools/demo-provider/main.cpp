// A local provider for the demo and for end-to-end runs: the player API for one demo account
// with a generated catalogue, and short test media made once with ffmpeg. It listens on
// 127.0.0.1 only. With --answers DIR it replays captured answers instead (one file per action).
#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QUrlQuery>

#include <httplib.h>

#include "guide_maker.h"
#include "hostile.h"
#include "listen_options.h"
#include "media_maker.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <cstdio>
#include <map>
#include <mutex>

namespace {

// Serves generated answers over HTTP from one process: main reads the options, has the media made
// in the cache folder, binds the port, registers the routes and then blocks in the listen call.
// Handlers run on pool threads and share main's locals by reference, so the options must stay
// unchanged once listening starts; one mutex guards the making of the guide, another the stream
// log. The catalogue functions compute ids from list positions, so the same ids come back on every
// request. Stream requests pick a file by the kind in the path, and the id in the path is not
// looked up.
const QString demoUser = QStringLiteral("demo");
const QString demoPassword = QStringLiteral("demo");
// The live channels' clip, sent in a loop at its pace.
constexpr double liveSeconds = 60;

// Filled once from the command line and then read by the handlers without a lock. An empty string
// means the feature is off, except for the cache folder, which main sets to a default before it
// reads the arguments.
struct Options {
    int port = 8765;
    QString cache;
    QString answers;
    // Does not count the two adult channels that liveStreams adds, so the default of 60 gives a
    // full list of 62 entries. The guide is made for the same number.
    int channels = 60;
    std::string hostile; // tools/hostile: what every answer but the sign-in does instead
    QString streams;     // a file that gets a line per stream asked for ("live 1.ts")
};

// Callers must pass the port that was really bound, not the one asked for, because with port 0 the
// two differ and links in the answers would lead nowhere.
QString base(int port) {
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// ---- media ---------------------------------------------------------------------------------

const char* subtitleSrt =
    "1\n00:00:01,000 --> 00:00:06,000\nDobrodošli u ZELVO demo.\n\n"
    "2\n00:00:07,000 --> 00:00:12,000\nThis line comes from a provider file.\n\n"
    "3\n00:00:13,000 --> 00:00:25,000\nPodnaslov iz datoteke pružatelja.\n";
const char* subtitleVtt =
    "WEBVTT\n\n00:00:01.000 --> 00:00:08.000\nZELVO demo: WebVTT subtitle.\n\n"
    "00:00:09.000 --> 00:00:25.000\nUntertitel aus einer WebVTT-Datei.\n";
// Goes into the movie file as a subtitle track and has no route of its own, unlike the two texts
// above.
const char* embeddedSrt = "1\n00:00:00,500 --> 00:00:20,000\nEmbedded English subtitle\n";

// Opening for writing truncates, so the subtitle texts are written afresh at every start and a
// change to the constants reaches a cache folder that already exists.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Made once per cache folder; a later start finds them there.
bool makeMedia(const QString& dir) {
    // The folder must exist before the first write, and embedded.srt must be on disk before the
    // movie is made, since the movie clip names it as its input.
    QDir().mkpath(dir);
    writeFile(dir + "/provider-en.srt", subtitleSrt);
    writeFile(dir + "/provider-de.vtt", subtitleVtt);
    writeFile(dir + "/embedded.srt", embeddedSrt);
    QString error;
    // The argument is evaluated before the call, so the shared error text belongs to the step that
    // has just run by the time it is printed.
    const auto made = [&](bool ok) {
        if (!ok)
            std::fprintf(stderr, "demo-provider: ffmpeg failed: %s\n", qPrintable(error));
        return ok;
    };
    MediaMaker::Clip live;
    live.size = QStringLiteral("640x360");
    live.seconds = liveSeconds;
    // Starts as a copy of the live clip and so keeps its 640x360 size; the fields set below are
    // what differs. The episode is made the same way.
    MediaMaker::Clip movie = live;
    movie.seconds = 30;
    movie.embeddedSubtitle = dir + "/embedded.srt";
    movie.format = QStringLiteral("matroska");
    MediaMaker::Clip episode = live;
    episode.seconds = 30;
    episode.audioTracks = 1;
    episode.format = QStringLiteral("mp4");
    // The chain stops at the first failure, and the loop below then does not run because it tests
    // ok too. One failed step therefore makes main exit with 1 before it opens a port.
    bool ok = made(MediaMaker::make(dir + "/live.ts", live, &error)) &&
              made(MediaMaker::make(dir + "/movie.mkv", movie, &error)) &&
              made(MediaMaker::make(dir + "/episode.mp4", episode, &error));
    // The position in this list becomes the number in logo0.png to logo5.png and poster0.png to
    // poster5.png. The catalogue picks pictures with a remainder of 6, so a shorter list would
    // leave links without a file, and the picture routes accept a single digit.
    const QStringList colours{"0x1565C0", "0xC62828", "0x2E7D32",
                              "0x6A1B9A", "0xEF6C00", "0x00838F"};
    for (int i = 0; ok && i < colours.size(); ++i)
        ok = made(MediaMaker::picture(QStringLiteral("%1/logo%2.png").arg(dir).arg(i), colours[i],
                                      QStringLiteral("96x96"), &error)) &&
             made(MediaMaker::picture(QStringLiteral("%1/poster%2.png").arg(dir).arg(i), colours[i],
                                      QStringLiteral("300x450"), &error));
    return ok;
}

// ---- catalogue -----------------------------------------------------------------------------

QJsonObject signIn(int port) {
    // Read once, so that the expiry date, the timestamp and the printed time all describe the same
    // instant. The expiry is a string of Unix seconds, while timestamp_now is a number.
    const auto now = QDateTime::currentDateTime();
    return QJsonObject{
        {"user_info", QJsonObject{{"username", demoUser},
                                  {"password", demoPassword},
                                  {"message", "Welcome to the ZELVO demo"},
                                  {"auth", 1},
                                  {"status", "Active"},
                                  {"exp_date", QString::number(now.addYears(1).toSecsSinceEpoch())},
                                  {"is_trial", "0"},
                                  {"active_cons", "0"},
                                  {"max_connections", "1"},
                                  {"allowed_output_formats", QJsonArray{"m3u8", "ts"}}}},
        {"server_info", QJsonObject{{"url", "127.0.0.1"},
                                    {"port", QString::number(port)},
                                    {"server_protocol", "http"},
                                    {"timestamp_now", now.toSecsSinceEpoch()},
                                    {"time_now", now.toString("yyyy-MM-dd HH:mm:ss")}}}};
}

// Ids run upwards from firstId in list order and are sent as strings. The stream lists work out
// the same ids by themselves, so firstId must agree with them: 1 for live, 101 for movies and 201
// for series.
QJsonArray categories(const QStringList& names, int firstId) {
    QJsonArray out;
    for (int i = 0; i < names.size(); ++i)
        out.append(QJsonObject{{"category_id", QString::number(firstId + i)},
                               {"category_name", names[i]},
                               {"parent_id", 0}});
    return out;
}

// A name's position sets its category id, so News is 1 and Muzika / Music is 5; inserting a name
// in the middle renumbers those after it. Channel names take the part before the first space, so
// "Djeca / Kids" gives "Djeca".
const QStringList liveCategoryNames{"News", "Sport", "Film", "Djeca / Kids", "Muzika / Music"};
const QString adultCategory = QStringLiteral("90");
const QStringList channelWords{"ZELVO", "Adria",  "Sava",    "Drava",
                               "Alpe",  "Jadran", "Neretva", "Una"};

// An empty category means the whole list. With a filter the loop still walks every channel, so a
// channel keeps the same num, id and name whether it is listed alone or with the rest.
QJsonArray liveStreams(int port, const QString& category, int count) {
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        const QString cat = QString::number(1 + i % liveCategoryNames.size());
        if (!category.isEmpty() && category != cat)
            continue;
        // For i = 12 the word is entry 4, "Alpe", the category is entry 2, "Film", and the number
        // is 1 + 12 / 8 = 2, which gives "Alpe Film 2" with stream id 1013 in category 3. The
        // number goes up each time the eight words have been used.
        const QString name =
            QStringLiteral("%1 %2 %3")
                .arg(channelWords[i % channelWords.size()],
                     liveCategoryNames[i % liveCategoryNames.size()].section(' ', 0, 0))
                .arg(1 + i / channelWords.size());
        // The entries are uneven, so a client meets several cases: the eighth name has spaces
        // around it and a non-ASCII letter, every fifth channel has an empty icon, and every
        // third, from the first on, has a three-day archive. The epg_channel_id has the same form
        // as the guide maker's default channelId; if they differ, a client cannot join channels to
        // programmes.
        out.append(QJsonObject{
            {"num", i + 1},
            {"name", i == 7 ? "  Žiri TV  " : name},
            {"stream_type", "live"},
            {"stream_id", 1001 + i},
            {"stream_icon",
             i % 5 == 4 ? QString() : QStringLiteral("%1/logos/%2.png").arg(base(port)).arg(i % 6)},
            {"epg_channel_id", QStringLiteral("ch%1.demo").arg(i)},
            {"category_id", cat},
            {"tv_archive", i % 3 == 0 ? 1 : 0},
            {"tv_archive_duration", i % 3 == 0 ? "3" : "0"}});
    }
    // A late-night category the provider flags as adult: a parental PIN hides it.
    if (category.isEmpty() || category == adultCategory)
        for (int i = 0; i < 2; ++i)
            out.append(QJsonObject{{"num", count + i + 1},
                                   {"name", QStringLiteral("Noćni kanal %1").arg(i + 1)},
                                   {"stream_type", "live"},
                                   {"stream_id", 9001 + i},
                                   {"stream_icon", ""},
                                   {"is_adult", "1"},
                                   {"category_id", adultCategory},
                                   {"tv_archive", 0}});
    return out;
}

QJsonArray liveCategories() {
    // The adult category is appended separately because its id, 90, does not follow from its
    // position in the list.
    QJsonArray out = categories(liveCategoryNames, 1);
    out.append(QJsonObject{
        {"category_id", adultCategory}, {"category_name", "Za odrasle / Adult"}, {"parent_id", 0}});
    return out;
}

// The channel's programmes as its full guide has them (see guideFile).
QJsonObject shortEpg(const QString& streamId, int limit) {
    QJsonArray listings;
    const auto now = QDateTime::currentDateTime();
    // Starts three hours back and rounds down to the half hour: at 14:47 this gives 11:47 and then
    // 11:30. The slot number below counts whole half hours, so the start has to lie on one.
    QDateTime start = now.addSecs(-3 * 3600);
    start.setTime(QTime(start.time().hour(), start.time().minute() < 30 ? 0 : 30));
    // Undoes the numbering in liveStreams, where stream id is 1001 plus the index: stream 1008 is
    // channel 7.
    const int channel = streamId.toInt() - 1001;
    // At most 12 entries, six hours in all, whatever the client asks for; a limit of zero or less
    // gives an empty list.
    for (int i = 0; i < std::min(limit, 12); ++i) {
        const QDateTime end = start.addSecs(30 * 60);
        // The title's slot is counted from midnight UTC: a start at 11:30 UTC is 41400 seconds
        // into the day, and 41400 / 1800 = 23. The start and end texts are in local time, while
        // the two timestamps are free of any zone. Title and description are base64 of UTF-8, so a
        // client has to decode them before showing them.
        listings.append(QJsonObject{
            {"id", QString::number(i)},
            {"epg_id", streamId},
            {"title",
             QString::fromLatin1(GuideMaker::title(channel, start.toSecsSinceEpoch() % 86400 / 1800)
                                     .toUtf8()
                                     .toBase64())},
            {"start", start.toString("yyyy-MM-dd HH:mm:ss")},
            {"end", end.toString("yyyy-MM-dd HH:mm:ss")},
            {"description", QString::fromLatin1(QByteArray("Demo programme").toBase64())},
            {"start_timestamp", QString::number(start.toSecsSinceEpoch())},
            {"stop_timestamp", QString::number(end.toSecsSinceEpoch())}});
        // Each programme begins exactly where the last one ended, so the list has no gaps or
        // overlaps.
        start = end;
    }
    return QJsonObject{{"epg_listings", listings}};
}

const QStringList movieCategoryNames{"Akcija / Action", "Komedija / Comedy", "Dokumentarni"};
const QStringList movieTitles{"Ljeto na Savi", "The Last River", "Kraj puta",         "Night Train",
                              "Adriatic Blue", "Die Brücke",     "Zvijezde nad Unom", "Coyotes"};

// Always 24 movies, narrowed by category in the same way as the live list. For i = 9 the title is
// entry 1, the category 101 + 9 % 3 = 101, the id 5010 and the name "The Last River | 2009".
QJsonArray vodStreams(int port, const QString& category) {
    QJsonArray out;
    for (int i = 0; i < 24; ++i) {
        const QString cat = QString::number(101 + i % movieCategoryNames.size());
        if (!category.isEmpty() && category != cat)
            continue;
        out.append(QJsonObject{
            {"num", i + 1},
            {"name",
             QStringLiteral("%1 | %2").arg(movieTitles[i % movieTitles.size()]).arg(2000 + i)},
            {"stream_type", "movie"},
            {"stream_id", 5001 + i},
            {"stream_icon", QStringLiteral("%1/posters/%2.png").arg(base(port)).arg(i % 6)},
            {"rating", "7.1"},
            {"rating_5based", 3.6},
            {"category_id", cat},
            {"container_extension", "mkv"},
            {"custom_sid", ""},
            {"direct_source", ""}});
    }
    return out;
}

// The two entries use different keys for the same things, url with label and file with lang, and
// different formats, SRT and WebVTT. A client has to understand both shapes to offer both
// subtitles.
QJsonArray providerSubtitles(int port) {
    return QJsonArray{
        QJsonObject{{"url", base(port) + "/subs/provider-en.srt"}, {"label", "English (provider)"}},
        QJsonObject{{"file", base(port) + "/subs/provider-de.vtt"}, {"lang", "de"}}};
}

// Does not check the id against the movie list: whatever is asked for is described as a demo
// movie, and an id that is not a number becomes stream_id 0. The extension must stay in step with
// the Matroska file that is served.
QJsonObject vodInfo(int port, const QString& id) {
    return QJsonObject{{"info", QJsonObject{{"name", "Demo movie " + id},
                                            {"plot", "A short generated test film."},
                                            {"duration", "00:00:30"},
                                            {"subtitles", providerSubtitles(port)}}},
                       {"movie_data", QJsonObject{{"stream_id", id.toInt()},
                                                  {"name", "Demo movie " + id},
                                                  {"container_extension", "mkv"}}}};
}

const QStringList seriesCategoryNames{"Drama", "Dokumentarne serije"};

QJsonArray seriesList(int port, const QString& category) {
    QJsonArray out;
    for (int i = 0; i < 8; ++i) {
        // Category ids start at 201 to match the firstId that the category request uses, so the
        // eight series alternate between 201 and 202.
        const QString cat = QString::number(201 + i % seriesCategoryNames.size());
        if (!category.isEmpty() && category != cat)
            continue;
        out.append(QJsonObject{
            {"num", i + 1},
            {"name", QStringLiteral("Demo serija %1").arg(i + 1)},
            {"series_id", 7001 + i},
            {"cover", QStringLiteral("%1/posters/%2.png").arg(base(port)).arg((i + 2) % 6)},
            {"category_id", cat},
            {"rating", "8"}});
    }
    return out;
}

// Episodes are an object keyed by season number as a string, and the seasons array is left empty,
// so a client has to take the seasons from those keys. Subtitles appear in two more shapes here:
// plain links on an episode, and an object with a language on the series.
QJsonObject seriesInfo(int port, const QString& id) {
    QJsonObject episodes;
    for (int season = 1; season <= 3; ++season) {
        QJsonArray list;
        for (int e = 1; e <= 4; ++e)
            list.append(QJsonObject{
                {"id", QStringLiteral("%1%2%3").arg(id).arg(season).arg(e)},
                {"episode_num", e},
                {"title", QStringLiteral("S%1E%2 – Epizoda %2").arg(season).arg(e)},
                {"container_extension", "mp4"},
                {"season", season},
                {"info",
                 QJsonObject{{"subtitles", QJsonArray{base(port) + "/subs/provider-en.srt"}}}}});
        episodes.insert(QString::number(season), list);
    }
    return QJsonObject{
        {"seasons", QJsonArray{}},
        {"info", QJsonObject{{"name", "Demo serija " + id},
                             {"cover", base(port) + "/posters/1.png"},
                             {"subtitles",
                              QJsonArray{QJsonObject{{"url", base(port) + "/subs/provider-de.vtt"},
                                                     {"language", "Deutsch"}}}}}},
        {"episodes", episodes}};
}

// A JSON document holds an array or an object, so the value has to be told apart first. A value
// that is neither turns into an empty object.
std::string json(const QJsonValue& v) {
    return (v.isArray() ? QJsonDocument(v.toArray()) : QJsonDocument(v.toObject()))
        .toJson(QJsonDocument::Compact)
        .toStdString();
}

// ---- serving -------------------------------------------------------------------------------

QByteArray readAll(const QString& path) {
    // A file that cannot be opened looks the same as an empty one; serveFile and serveLive answer
    // 404 for both.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void serveFile(httplib::Response& res, const QString& path, const char* type) {
    const QByteArray bytes = readAll(path);
    if (bytes.isEmpty()) {
        res.status = 404;
        return;
    }
    // The whole body is handed over with a known length, so httplib can answer range requests from
    // it and a player can seek.
    res.set_content(bytes.toStdString(), type);
}

// A live channel as providers send one: the clip over and over, a few seconds ahead and then no
// faster than it plays, for as long as the client stays. A paused player keeps its connection
// and reads on into its buffer, as it does with a real provider's channel.
void serveLive(const httplib::Request& req, httplib::Response& res, const QString& path,
               double seconds) {
    // The content provider runs after this function has returned, so it shares ownership of the
    // clip; a plain reference would dangle. Each client gets its own copy from disk for as long as
    // it is connected.
    auto bytes = std::make_shared<const QByteArray>(readAll(path));
    if (bytes->isEmpty()) {
        res.status = 404;
        return;
    }
    // No length to take a range of: sent whole, 200, whatever range is asked for.
    const_cast<httplib::Request&>(req).ranges.clear();
    constexpr double ahead = 3; // seconds sent at once, as providers start a channel
    // Bytes per second of playing time. A clip of 6,000,000 bytes over 60 seconds gives 100,000,
    // so the first 300,000 bytes go out at once, and the piece at offset 1,000,000 is due 10 - 3 =
    // 7 seconds after the start.
    const double rate = double(bytes->size()) / seconds;
    const auto begin = std::chrono::steady_clock::now();
    res.set_chunked_content_provider(
        "video/mp2t", [bytes, rate, begin](size_t offset, httplib::DataSink& sink) {
            // Due times are counted from the fixed beginning and the total bytes sent, not from
            // the previous piece, so small delays do not add up. The max keeps the due time from
            // falling before the start during the first three seconds.
            const auto due =
                begin +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(std::max(0.0, double(offset) / rate - ahead)));
            // Waits in short sleeps rather than one long one, so that a client that has left is
            // noticed and its thread freed. Returning false ends the response.
            while (std::chrono::steady_clock::now() < due) {
                if (!sink.is_writable())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            const size_t size = size_t(bytes->size());
            // The offset keeps growing across loops, and the remainder turns it into a place in
            // the clip. A transport stream packet is 188 bytes, so a piece is seven packets, 1316
            // bytes; at the end of the clip the piece is cut short and the next one starts again
            // at byte 0.
            const size_t at = offset % size;
            return sink.write(bytes->constData() + at, std::min<size_t>(188 * 7, size - at));
        });
}

// The answer file for an action in a folder of captured answers: "<action>.json", or the first
// file named "<action>.*"; the sign-in is "sign_in".
QString answerFile(const QString& dir, const QString& action) {
    const QString name = action.isEmpty() ? QStringLiteral("sign_in") : action;
    if (QFile::exists(dir + "/" + name + ".json"))
        return dir + "/" + name + ".json";
    // Sorting by name makes the choice the same each time when several files match. An empty
    // result tells the caller to answer 404.
    const QStringList found = QDir(dir).entryList({name + ".*"}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : dir + "/" + found.first();
}

// The whole guide of `channels` channels, from three days back (the archive's reach) to a week
// ahead, gzip-packed in the cache folder; made at the first request of the day.
QString guideFile(const QString& cache, int channels) {
    // Requests come in on several threads. The first one makes the guide while the others wait
    // here, and they then find the finished file instead of writing the same one at the same time.
    static std::mutex making;
    std::lock_guard lock(making);
    const QDateTime today(QDate::currentDate(), QTime(0, 0), Qt::UTC);
    // The channel count and the date are both in the name, so a start with another --channels
    // value, or a new day, gets its own file rather than an outdated one.
    const QString path = QStringLiteral("%1/guide-%2-%3.xml.gz")
                             .arg(cache)
                             .arg(channels)
                             .arg(today.toString(QStringLiteral("yyyyMMdd")));
    if (QFile::exists(path))
        return path;
    GuideMaker::Options options;
    options.channels = channels;
    // The ten days are the three behind plus seven from today on: on 10 March the guide starts at
    // 00:00 UTC on the 7th and runs to the end of the 16th. Change the start and the number of
    // days together.
    options.from = today.addDays(-3).toSecsSinceEpoch();
    options.days = 10;
    // Written under another name and renamed when complete, so a run that is stopped halfway
    // cannot leave a partial guide that the check above would accept.
    const QString partial = path + QStringLiteral(".part");
    if (!GuideMaker::writeGzipFile(options, partial) || !QFile::rename(partial, path))
        return {};
    return path;
}

// Sends a file in pieces as the client takes them: a big guide is never in memory.
void serveFileInPieces(httplib::Response& res, const QString& path, const char* type) {
    // Shared with the provider below, which is called after this function returns; the file stays
    // open until the response is done with it.
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        res.status = 404;
        return;
    }
    res.set_content_provider(
        size_t(file->size()), type, [file](size_t offset, size_t length, httplib::DataSink& sink) {
            // The offset comes from the server and need not start at zero when a range is asked
            // for, so each call seeks first.
            if (!file->seek(qint64(offset)))
                return false;
            // At most 256 KiB per call, and the server calls again with the next offset until the
            // length is sent: a 600 KiB file goes out as 256, 256 and 88 KiB. An empty read
            // returns false, which ends the transfer instead of asking for the same piece for
            // ever.
            const QByteArray piece = file->read(qint64(std::min<size_t>(length, 256 * 1024)));
            return !piece.isEmpty() && sink.write(piece.data(), piece.size());
        });
}

// Each caller answers a wrong account in its own way: the player API with 200 and auth 0, the
// guide with 401 and the streams with 403.
bool demoAccount(const QString& user, const QString& password) {
    return user == demoUser && password == demoPassword;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    options.cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                    "/zelvo-demo-provider";
    const QStringList args = app.arguments();
    // Taking a value moves i past it. An option that needs a value but comes last fails the length
    // check and falls through to the usage text.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--port" && i + 1 < args.size())
            options.port = args[++i].toInt();
        else if (args[i] == "--cache" && i + 1 < args.size())
            options.cache = args[++i];
        else if (args[i] == "--answers" && i + 1 < args.size())
            options.answers = args[++i];
        else if (args[i] == "--streams" && i + 1 < args.size())
            options.streams = args[++i];
        else if (args[i] == "--channels" && i + 1 < args.size())
            options.channels = std::max(0, args[++i].toInt());
        else if (args[i] == "--hostile" && i + 1 < args.size() &&
                 Hostile::known(args[i + 1].toStdString()))
            options.hostile = args[++i].toStdString();
        else if (args[i] == "--hostile") {
            // Reached when the kind is missing or unknown, because the branch above takes the
            // known ones; it has to stay after that branch.
            std::printf("demo-provider --hostile KIND, where KIND is one of:\n");
            for (const Hostile::Kind& kind : Hostile::kinds())
                std::printf("  %-15s %s\n", kind.name, kind.what);
            return 2;
        } else {
            std::fprintf(stderr, "usage: demo-provider [--port N (0: any free)] [--cache DIR] "
                                 "[--answers DIR] [--channels N (60)] [--hostile KIND] "
                                 "[--streams FILE]\n");
            return 2;
        }
    }
    // Replaying captured answers needs no generated media, so ffmpeg is not run. Stream requests
    // then find whatever an earlier start left in the cache folder, or get 404.
    if (options.answers.isEmpty() && !makeMedia(options.cache))
        return 1;

    httplib::Server server;
    // A connection keeps its worker for as long as it is open, and a live channel stays open until
    // the client leaves. The short keep-alive below gives workers back soon after ordinary
    // requests.
    server.new_task_queue = [] { return new httplib::ThreadPool(8); };
    server.set_keep_alive_timeout(2);
    listenAsServersDo(server);
    // From here on this is the port to use in links: with --port 0 it becomes the one the system
    // picked. Both ways of binding report failure as -1, so one check covers them.
    int port = options.port;
    if (port == 0)
        port = server.bind_to_any_port("127.0.0.1");
    else if (!server.bind_to_port("127.0.0.1", port))
        port = -1;
    if (port <= 0) {
        std::fprintf(stderr, "demo-provider: cannot listen on 127.0.0.1:%d\n", options.port);
        return 1;
    }

    // With a charset the server sends answers uncompressed: for the bare type it would compress
    // them with brotli at its slowest level, and a 100k-channel list took longer than the
    // client waits.
    const char* jsonType = "application/json; charset=utf-8";
    // A second server, where "redirect-away" sends the client; it knows nothing.
    httplib::Server elsewhere;
    const int elsewherePort = elsewhere.bind_to_any_port("127.0.0.1");
    // Listening blocks, so the second server needs its own thread. It has no routes and answers
    // 404 to every path.
    std::thread elsewhereThread([&elsewhere] { elsewhere.listen_after_bind(); });
    const Hostile::Context hostile{base(port).toStdString(),
                                   "http://127.0.0.1:" + std::to_string(elsewherePort), nullptr};

    server.Get("/player_api.php", [&](const httplib::Request& req, httplib::Response& res) {
        // A missing parameter and an empty one both come back as an empty string, so the checks
        // below need not tell them apart.
        const auto param = [&](const char* name) {
            return req.has_param(name) ? QString::fromStdString(req.get_param_value(name))
                                       : QString();
        };
        const QString action = param("action");
        // The sign-in stays good, so that a person can try the pages against the rest.
        if (!options.hostile.empty() && !action.isEmpty() &&
            !Hostile::forStreams(options.hostile)) {
            // Comes before the captured answers and the account check, so a hostile kind wins over
            // both. Kinds meant for streams are left out here and the API goes on answering
            // normally.
            Hostile::answerApi(options.hostile, action.toStdString(), res, hostile);
            return;
        }
        if (!options.answers.isEmpty()) {
            // The action alone picks the file: the account, category and id parameters play no
            // part, so every category gets the same captured list.
            const QString file = answerFile(options.answers, action);
            if (file.isEmpty()) {
                res.status = 404;
                return;
            }
            res.set_content(readAll(file).toStdString(), jsonType);
            return;
        }
        // A refused sign-in is still HTTP 200 with JSON, so a client has to read the auth field
        // rather than the status.
        if (!demoAccount(param("username"), param("password"))) {
            res.set_content(R"({"user_info":{"auth":0}})", jsonType);
            return;
        }
        // Holds either an array or an object, since the lists are arrays and the info answers are
        // objects; json() sorts that out at the end.
        QJsonValue answer;
        if (action.isEmpty())
            answer = signIn(port);
        else if (action == "get_live_categories")
            answer = liveCategories();
        else if (action == "get_live_streams")
            answer = liveStreams(port, param("category_id"), options.channels);
        else if (action == "get_vod_categories")
            answer = categories(movieCategoryNames, 101);
        else if (action == "get_vod_streams")
            answer = vodStreams(port, param("category_id"));
        else if (action == "get_series_categories")
            answer = categories(seriesCategoryNames, 201);
        else if (action == "get_series")
            answer = seriesList(port, param("category_id"));
        else if (action == "get_series_info")
            answer = seriesInfo(port, param("series_id"));
        else if (action == "get_vod_info")
            answer = vodInfo(port, param("vod_id"));
        else if (action == "get_short_epg")
            answer =
                shortEpg(param("stream_id"), param("limit").isEmpty() ? 4 : param("limit").toInt());
        else
            answer = signIn(port); // what real panels answer to an unknown action
        res.set_content(json(answer), jsonType);
    });

    server.Get("/xmltv.php", [&](const httplib::Request& req, httplib::Response& res) {
        if (!options.hostile.empty() && !Hostile::forStreams(options.hostile)) {
            Hostile::answerGuide(options.hostile, res, hostile);
            return;
        }
        if (!options.answers.isEmpty()) {
            const QString file = answerFile(options.answers, QStringLiteral("xmltv"));
            if (file.isEmpty())
                res.status = 404;
            else
                serveFileInPieces(res, file, "application/xml; charset=utf-8");
            return;
        }
        if (!demoAccount(QString::fromStdString(req.get_param_value("username")),
                         QString::fromStdString(req.get_param_value("password")))) {
            res.status = 401;
            return;
        }
        // Can take a while at the first request of the day, as the guide is made within that
        // request.
        const QString file = guideFile(options.cache, options.channels);
        if (file.isEmpty()) {
            res.status = 500;
            return;
        }
        serveFileInPieces(res, file, "application/xml; charset=utf-8");
        // The file is gzip already, and this header tells the client to unpack it to get the XML.
        // Captured guides are sent as they are, without it.
        res.set_header("Content-Encoding", "gzip");
    });

    const QString cache = options.cache;
    std::mutex streamsMutex;
    // /live|movie|series|timeshift/<user>/<password>/.../<id>.<ext>
    server.Get(R"(/(live|movie|series|timeshift)/([^/]+)/([^/]+)/.*)",
               [&](const httplib::Request& req, httplib::Response& res) {
                   // Comes first, so a refused request is neither logged nor counted as played.
                   if (!demoAccount(QString::fromStdString(req.matches[2]),
                                    QString::fromStdString(req.matches[3]))) {
                       res.status = 403;
                       return;
                   }
                   const std::string kind = req.matches[1];
                   // Logged before the hostile branch, so streams that are then answered badly are
                   // in the list too. The text after the last slash is kept:
                   // /live/demo/demo/1001.ts becomes "live 1001.ts".
                   if (!options.streams.isEmpty()) {
                       // What was played, for a script to check; never the account.
                       std::lock_guard lock(streamsMutex);
                       // Opened and closed for each request, so a script can read a line as soon
                       // as it is written. Append mode keeps the lines of earlier runs.
                       QFile log(options.streams);
                       if (log.open(QIODevice::Append))
                           log.write(QByteArray::fromStdString(
                               kind + ' ' + req.path.substr(req.path.rfind('/') + 1) + '\n'));
                   }
                   if (Hostile::forStreams(options.hostile)) {
                       // Mirrors the normal choice of file below; live and timeshift share the
                       // same clip.
                       const QString file = kind == "movie"    ? cache + "/movie.mkv"
                                            : kind == "series" ? cache + "/episode.mp4"
                                                               : cache + "/live.ts";
                       Hostile::answerStream(options.hostile, readAll(file), res, hostile);
                       return;
                   }
                   // Live is the one kind sent without an end. A timeshift request gets the same
                   // clip as a file of known length, so a player can seek in it.
                   if (kind == "movie")
                       serveFile(res, cache + "/movie.mkv", "video/x-matroska");
                   else if (kind == "series")
                       serveFile(res, cache + "/episode.mp4", "video/mp4");
                   else if (kind == "live")
                       serveLive(req, res, cache + "/live.ts", liveSeconds);
                   else // a programme of the archive: a recording, whole
                       serveFile(res, cache + "/live.ts", "video/mp2t");
               });
    // One digit is all the pattern lets into the file name. Digits 6 to 9 match the route but have
    // no picture, so they get 404.
    server.Get(R"(/logos/(\d)\.png)", [&](const httplib::Request& req, httplib::Response& res) {
        serveFile(res, cache + "/logo" + QString::fromStdString(req.matches[1]) + ".png",
                  "image/png");
    });
    server.Get(R"(/posters/(\d)\.png)", [&](const httplib::Request& req, httplib::Response& res) {
        serveFile(res, cache + "/poster" + QString::fromStdString(req.matches[1]) + ".png",
                  "image/png");
    });
    // The two names are spelled out, so no other file in the cache folder can be fetched this way.
    // The charset matters because the texts contain letters outside ASCII.
    server.Get(R"(/subs/(provider-en\.srt|provider-de\.vtt))",
               [&](const httplib::Request& req, httplib::Response& res) {
                   serveFile(res, cache + "/" + QString::fromStdString(req.matches[1]),
                             "text/plain; charset=utf-8");
               });

    // Printed after binding and flushed at once, so a script that reads the output through a pipe
    // learns the port, which it cannot know beforehand with --port 0.
    std::printf("demo-provider: listening on %s\n", qPrintable(base(port)));
    std::fflush(stdout);
    // Blocks until the server stops, which keeps main's locals alive for the handlers that refer
    // to them.
    const bool served = server.listen_after_bind();
    // Stopping must come before joining, or the join would wait for ever; and the thread must be
    // joined, since destroying a running std::thread ends the program.
    elsewhere.stop();
    elsewhereThread.join();
    return served ? 0 : 1;
}
