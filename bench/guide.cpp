// The full guide's ingest: a generated XMLTV guide (10,000 channels × 7 days, about a gigabyte
// unpacked, gzip-packed as providers serve it) fetched from a local server through the real
// ingest into the local store, against a read of the same bytes through the same fetch,
// unpacking and XML reading that stores nothing (the floor), in one run; and how much the
// process's resident memory grows while it runs. Then the search as the user types, on that
// store: the time from each keystroke's query to its answer (the first 100 from now on). The
// last two lines are the ingest's ratio to the floor and the memory growth.
//
//   guide [--channels N (10000)] [--days D (7)] [--words W (65)] [--store FILE]
//
// With --store the guide is kept in FILE, and a FILE that exists already is only searched.
#include "await.h"
#include "bench_support.h"
#include "guide_ingest.h"
#include "guide_maker.h"
#include "resident_memory.h"
#include "zelvo_credentials.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Words a user types, letter by letter: titles, words of most descriptions, two words, a word
// few programmes have, and one that none has.
const QStringList typed{
    QStringLiteral("kviz"),    QStringLiteral("vijesti"),     QStringLiteral("dokumentarac jadran"),
    QStringLiteral("neretva"), QStringLiteral("nachrichten"), QStringLiteral("premijera"),
    QStringLiteral("repriza"), QStringLiteral("qzx")};

void searchAsTyped(GuideStore& store) {
    std::vector<double> times;
    double worst = 0;
    QString worstText;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& word : typed)
        for (qsizetype length = 1; length <= word.size(); ++length) {
            const QString text = word.left(length);
            QElapsedTimer clock;
            clock.start();
            const QList<GuideProgramme> found = await(store.search(text, now, 100));
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            times.push_back(ms);
            if (ms > worst) {
                worst = ms;
                worstText = text;
            }
            std::printf("  search \"%s\": %zd found, %.1f ms\n", qPrintable(text),
                        ssize_t(found.size()), ms);
        }
    std::printf("guide_search_ms_median: %.1f\n", median(times));
    std::printf("guide_search_ms_worst: %.1f (\"%s\")\n", worst, qPrintable(worstText));
    std::fflush(stdout);
}

QString textOption(const QStringList& args, const QString& name) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

int option(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTemporaryDir dir;
    GuideMaker::Options options;
    options.channels = option(args, QStringLiteral("--channels"), 10000);
    options.days = option(args, QStringLiteral("--days"), 7);
    options.minutes = 60;
    options.descriptionWords = option(args, QStringLiteral("--words"), 65);
    options.from = QDateTime::currentSecsSinceEpoch() / 86400 * 86400;
    const QString kept = textOption(args, QStringLiteral("--store"));
    if (!kept.isEmpty() && QFileInfo::exists(kept)) {
        GuideStore store(kept);
        searchAsTyped(store);
        return 0;
    }

    const QString packed = dir.filePath(QStringLiteral("guide.xml.gz"));
    QElapsedTimer clock;
    clock.start();
    qint64 unpacked = 0;
    {
        // Counted as it is made, the same bytes the file gets.
        GuideMaker::write(options, [&unpacked](QByteArrayView piece) {
            unpacked += piece.size();
            return true;
        });
    }
    if (!GuideMaker::writeGzipFile(options, packed)) {
        std::fprintf(stderr, "guide: cannot write %s\n", qPrintable(packed));
        return 1;
    }
    const qint64 packedBytes = QFileInfo(packed).size();
    const qint64 programmes = qint64(options.channels) * options.days * 24 * 60 / options.minutes;
    std::printf("guide: %d channels x %d days, %lld programmes, %.0f MiB unpacked, %.0f MiB "
                "gzip (made in %.1f s)\n",
                options.channels, options.days, programmes, double(unpacked) / (1 << 20),
                double(packedBytes) / (1 << 20), clock.elapsed() / 1000.0);
    std::fflush(stdout);

    // Served in pieces from the file, as the demo provider serves its guide.
    httplib::Server server;
    server.Get("/xmltv.php", [&packed](const httplib::Request&, httplib::Response& res) {
        auto file = std::make_shared<QFile>(packed);
        if (!file->open(QIODevice::ReadOnly)) {
            res.status = 404;
            return;
        }
        res.set_content_provider(
            size_t(file->size()), "application/xml; charset=utf-8",
            [file](size_t offset, size_t length, httplib::DataSink& sink) {
                file->seek(qint64(offset));
                const QByteArray piece = file->read(qint64(std::min<size_t>(length, 256 * 1024)));
                return !piece.isEmpty() && sink.write(piece.data(), piece.size());
            });
        res.set_header("Content-Encoding", "gzip");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QUrl url = ZelvoCredentials(QStringLiteral("bench"), QStringLiteral("bench"),
                                      QStringLiteral("http://127.0.0.1:%1").arg(port))
                         .guideUri();

    int status = 0;
    try {
        GuideIngest ingest;
        clock.restart();
        const GuideIngest::Outcome read = await(ingest.readThrough(url));
        const double floorSeconds = clock.elapsed() / 1000.0;
        std::printf("guide_floor_s: %.1f (%lld programmes read, nothing stored)\n", floorSeconds,
                    read.programmes);
        std::fflush(stdout);

        GuideStore store(kept.isEmpty() ? dir.filePath(QStringLiteral("guide.sqlite")) : kept);
        const double before = residentMiB();
        double most = before;
        QObject::connect(&ingest, &GuideIngest::progressed,
                         [&most] { most = std::max(most, residentMiB()); });
        clock.restart();
        const GuideIngest::Outcome stored = await(ingest.refresh(url, &store));
        const double ingestSeconds = clock.elapsed() / 1000.0;
        most = std::max(most, residentMiB());
        std::printf("guide_ingest_s: %.1f (%lld programmes stored, %.0f MiB on disk)\n",
                    ingestSeconds, stored.programmes,
                    double(QFileInfo(store.path()).size()) / (1 << 20));
        std::printf("guide_programmes_per_s: %.0f\n", double(stored.programmes) / ingestSeconds);
        std::fflush(stdout);
        searchAsTyped(store);
        std::printf("guide_ingest_ratio: %.2f\n", ingestSeconds / floorSeconds);
        std::printf("guide_memory_growth_mib: %.1f\n", most - before);
    } catch (const ZelvoFailure& failure) {
        std::fprintf(stderr, "guide: %s\n", failure.what());
        status = 1;
    }
    server.stop();
    serving.join();
    return status;
}
