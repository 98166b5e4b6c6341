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

    // One image in an engine of its own, as a new run of the program would load it. Each load
    // asks for another decoded size, so that no picture kept in memory answers it.
    void load(int width) {
        QQmlEngine engine;
        ImageCache::install(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { asynchronous: true }", QUrl());
        std::unique_ptr<QObject> image(component.create());
        QVERIFY(image);
        image->setProperty("sourceSize", QSize(width, width * 3 / 2));
        image->setProperty("source", QUrl(provider.baseUrl() + QStringLiteral("/posters/1.png")));
        QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(ImageCache::clear());
        QImage picture(60, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        picture.save(&png, "PNG");
        FakeProvider::Reply reply;
        reply.body = png.data();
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
};

QTEST_MAIN(TestImageCache)
#include "tst_image_cache.moc"
