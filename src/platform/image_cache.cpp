#include "image_cache.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QStandardPaths>

#include <atomic>

namespace {

// Enough for some thousand posters decoded from their originals.
constexpr qint64 cacheBytes = 256 * 1024 * 1024;
// A poster or logo is some hundred kilobytes; a host that sends more (an endless body) would
// otherwise fill the memory of the image reader, which holds a picture whole, and the disk, as
// the cache writes a picture as it arrives.
constexpr qint64 pictureBytes = 4 * 1024 * 1024;

// Counts the clears: a picture asked for before the last one is not kept on disk, whenever its
// download ends.
std::atomic<quint64> clears{0};

// Most servers send pictures without a lifetime, which the network layer reads as stale at
// once: a picture without one is kept as fresh for a month (a poster's address names one picture
// for good). What the server says about its pictures' age still holds.
class PictureDiskCache : public QNetworkDiskCache {
public:
    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override {
        QNetworkCacheMetaData kept(metaData);
        if (!kept.expirationDate().isValid())
            kept.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
        return QNetworkDiskCache::prepare(kept);
    }
};

// Aborts its reply from the event loop, not inside the reply's own signal (that can leave it
// without its finished signal, and the image loading for good), and ahead of what is queued for
// the reply already: from a fast host that is far more than the limit.
class Aborter : public QObject {
public:
    explicit Aborter(QNetworkReply* reply) : QObject(reply), m_reply(reply) {}
    void abortSoon() {
        if (!std::exchange(m_asked, true))
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        m_reply->abort();
        return true;
    }

private:
    QNetworkReply* m_reply;
    bool m_asked = false;
};

class PictureNetwork : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* data) override {
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, data);
        // An aborted picture leaves nothing in the cache.
        auto* aborter = new Aborter(reply);
        connect(reply, &QNetworkReply::downloadProgress, aborter,
                [aborter](qint64 received, qint64 total) {
                    if (received > pictureBytes || total > pictureBytes)
                        aborter->abortSoon();
                });
        // The progress signal comes at most every 100 ms: a reader that is late takes all that
        // is queued at once. The image reader reads a picture whole at its end, so what waits
        // unread is what has come.
        connect(reply, &QIODevice::readyRead, aborter, [aborter, reply] {
            if (reply->bytesAvailable() > pictureBytes)
                aborter->abortSoon();
        });
        // Connected before whoever asked for the picture, so after the cache has stored it and
        // before the picture is shown.
        connect(reply, &QNetworkReply::finished, reply, [this, reply, asked = clears.load()] {
            if (clears.load() != asked && cache())
                cache()->remove(reply->url());
        });
        return reply;
    }
};

} // namespace

void ImageCache::install(QQmlEngine& engine) {
    static ImageCache factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

// On Windows %LOCALAPPDATA%\ZELVO\ZELVO IPTV Player\cache: per user, not roaming, and left in
// place by the uninstaller. The files in it are named by the disk cache from a hash of the
// address, never from a provider's text.
QString ImageCache::directory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/images");
}

// The folders stay: the running disk caches keep writing into the layout they made.
bool ImageCache::clear() {
    ++clears;
    bool removedAll = true;
    QDirIterator files(directory(), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        removedAll = QFile::remove(files.next()) && removedAll;
    return removedAll;
}

// Called on each thread that loads images; every manager and disk cache is its own, over the
// one folder.
QNetworkAccessManager* ImageCache::create(QObject* parent) {
    auto* network = new PictureNetwork(parent);
    auto* cache = new PictureDiskCache(network);
    cache->setCacheDirectory(directory());
    cache->setMaximumCacheSize(cacheBytes);
    network->setCache(cache);
    return network;
}
