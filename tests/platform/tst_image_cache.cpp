#include "fake_provider.h"
#include "image_cache.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTest>

#include <memory>

// Posters and logos come from one disk cache: a later run (a new engine) shows them without the
// network, and clearing the cache sends the next one to the network again.
class TestImageCache : public QObject {
    Q_OBJECT
    FakeProvider provider;

    int posterRequests() const {
        int count = 0;
        for (const FakeProvider::Request& request : provider.requests())
            count += request.path == "/posters/1.png";
        return count;
    }

    // An image in an engine of its own, as a new run of the program would start it. Each load
    // asks for another decoded size, so that no picture kept in memory answers it.
    static std::unique_ptr<QObject> startImage(QQmlEngine& engine, const QString& address,
                                               int width) {
        ImageCache::install(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { asynchronous: true }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        if (image) {
            image->setProperty("sourceSize", QSize(width, width * 3 / 2));
            image->setProperty("source", QUrl(address));
        }
        return image;
    }
    void load(int width, const QString& path = QStringLiteral("/posters/1.png"),
              int status = 1 /* Image.Ready */) {
        QQmlEngine engine;
        const std::unique_ptr<QObject> image = startImage(engine, provider.baseUrl() + path, width);
        QVERIFY(image);
        QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), status, 15000);
    }
    static qint64 cachedBytes() {
        qint64 bytes = 0;
        QDirIterator files(ImageCache::directory(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            bytes += QFileInfo(files.next()).size();
        return bytes;
    }
    QByteArray png;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(ImageCache::clear());
        QImage picture(60, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        png = buffer.data();
        FakeProvider::Reply reply;
        reply.body = png;
        reply.contentType = "image/png"; // and no caching headers at all, as many servers send
        provider.on("/posters/1.png", reply);
    }

    void aLaterRunUsesTheDisk() {
        load(20);
        QCOMPARE(posterRequests(), 1);
        load(30);
        load(40);
        QCOMPARE(posterRequests(), 1);
        QVERIFY(QDir(ImageCache::directory()).exists());
    }

    void clearingSendsTheNextLoadToTheNetwork() {
        QVERIFY(ImageCache::clear());
        QVERIFY(!QDirIterator(ImageCache::directory(), QDir::Files, QDirIterator::Subdirectories)
                     .hasNext());
        load(50);
        QCOMPARE(posterRequests(), 2);
        load(60);
        QCOMPARE(posterRequests(), 2);
    }

    // A host that sends more than any poster: the download is cut off and nothing of it is
    // kept, whether it says its length or not.
    void anOversizedPictureIsCutOffAndNotKept_data() {
        QTest::addColumn<bool>("announced");
        QTest::newRow("with its length") << true;
        QTest::newRow("without a length") << false;
    }
    void anOversizedPictureIsCutOffAndNotKept() {
        QFETCH(bool, announced);
        QVERIFY(ImageCache::clear());
        FakeProvider::Reply reply;
        reply.body = png + QByteArray(32 << 20, 'x');
        reply.contentType = "image/png";
        if (!announced) {
            reply.liveSeconds = 0.5; // sent in half a second, chunked
            reply.once = true;
            reply.ranges = false;
        }
        const QString path = QStringLiteral("/posters/huge-%1.png").arg(announced);
        provider.on(path.toUtf8(), reply);
        load(70, path, 3); // Image.Error
        QVERIFY2(cachedBytes() < (1 << 20), qPrintable(QString::number(cachedBytes())));
    }

    // A picture asked for before the cache was cleared arrives after it: it is shown, not kept.
    void aClearDuringADownloadKeepsNothingOfIt() {
        FakeProvider::Reply reply;
        reply.body = png;
        reply.contentType = "image/png";
        reply.held = true;
        provider.on("/posters/2.png", reply);
        QQmlEngine engine;
        const std::unique_ptr<QObject> image =
            startImage(engine, provider.baseUrl() + QStringLiteral("/posters/2.png"), 80);
        QVERIFY(image);
        QTRY_COMPARE(provider.pending(), 1);
        QVERIFY(ImageCache::clear());
        provider.release();
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(cachedBytes(), 0);
    }
};

QTEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
