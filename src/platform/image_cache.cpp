#include "image_cache.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlEngine>
#include <QStandardPaths>

namespace {

// Enough for some thousand posters decoded from their originals.
constexpr qint64 cacheBytes = 256 * 1024 * 1024;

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

} // namespace

void ImageCache::install(QQmlEngine& engine) {
    static ImageCache factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

QString ImageCache::directory() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           QStringLiteral("/images");
}

// The folders stay: the running disk caches keep writing into the layout they made.
bool ImageCache::clear() {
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
    auto* network = new QNetworkAccessManager(parent);
    auto* cache = new PictureDiskCache(network);
    cache->setCacheDirectory(directory());
    cache->setMaximumCacheSize(cacheBytes);
    network->setCache(cache);
    return network;
}
