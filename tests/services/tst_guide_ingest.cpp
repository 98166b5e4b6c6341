/*
 * Fetches a TV guide from a fake provider, stores it and reads the programmes back, to check what
 * a good, cut, hostile, cancelled or very large reply leaves in use. A test usually sets a reply
 * on the provider, starts a refresh, waits on its future and then asks the store for a window of
 * programmes. A one-programme guide is in use beforehand, so a refresh that fails can be seen to
 * leave it alone. The ingest is handed the store as a plain pointer and must be gone before it.
 * The later tests let a keeper with a store of its own decide when to fetch.
 */
#include "await.h"
#include "fake_provider.h"
#include "guide_ingest.h"
#include "guide_keeper.h"
#include "guide_maker.h"
#include "hostile.h"
#include "resident_memory.h"
#include "zelvo_credentials.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 midnight = 1'781'568'000; // 2026-06-16 00:00 UTC
// The space and the signs change when the password is percent-encoded into an address, while its
// first word does not. hostileGuides() looks for both forms in the failure texts.
const QString password = u"s3cr3t pa$$"_s;

// The guide most tests send: a programme lasts half an hour, so three channels over one day make 3
// * 48 = 144. Tests that need more raise single options from here.
GuideMaker::Options small() {
    GuideMaker::Options options;
    options.channels = 3;
    options.from = midnight;
    options.days = 1;
    return options;
}

// Keeps the order of the list, so a comparison also checks the order in which the store returns
// programmes.
QStringList titles(const QList<GuideProgramme>& programmes) {
    QStringList found;
    for (const GuideProgramme& p : programmes)
        found << p.title;
    return found;
}

} // namespace

// The folder is shared by the test functions and outlives them, so a database file written by one
// is still there for the next. It is declared first, and so destroyed after the objects that use
// files in it.
class TestGuideIngest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<FakeProvider> provider;
    std::unique_ptr<GuideStore> store;
    std::unique_ptr<GuideIngest> ingest;

    // Depends on the provider's base address, so it can only be called between init() and
    // cleanup().
    QUrl guideUrl() const {
        return ZelvoCredentials(u"viewer"_s, password, provider->baseUrl()).guideUri();
    }

    // A guide of one programme on "old.tv", in use before each test.
    void installOldGuide() {
        // The writer fills the pending file and commit() completes it; only install() puts it in
        // use. A check that fails here counts against init(), and Qt Test then skips the test
        // function.
        GuideWriter writer(store->pendingPath());
        QVERIFY(writer.add({u"old.tv"_s, midnight, midnight + 3600, u"Old"_s, {}}));
        QVERIFY(writer.commit());
        await(store->install());
    }

    // A guide the provider holds back until release().
    void holdGuide() {
        // Keeps a refresh in mid-fetch for as long as a test needs, without relying on timing.
        // Wait until the provider's pending() is 1 before acting, otherwise the request may not
        // have arrived yet.
        FakeProvider::Reply reply;
        reply.body = GuideMaker::make(small());
        reply.held = true;
        provider->on("/xmltv.php", reply);
    }

    // The window is exactly the hour of the old programme. The result is "Old" while that guide is
    // in use and empty once another has replaced it.
    QStringList oldGuide() {
        return titles(await(store->window({u"old.tv"_s}, midnight, midnight + 3600)));
    }

private slots:
    void init() {
        provider = std::make_unique<FakeProvider>();
        // The same file name is used for every test; installOldGuide() replaces whatever guide the
        // previous test left in it.
        store = std::make_unique<GuideStore>(dir.filePath(u"guide.sqlite"_s));
        ingest = std::make_unique<GuideIngest>();
        installOldGuide();
    }
    void cleanup() {
        // The ingest goes first because a refresh under way still uses the store and the provider.
        // After endingMidFetchStopsTheThread() it is already null, and resetting it again does
        // nothing.
        ingest.reset();
        store.reset();
        provider.reset();
    }

    // However the provider packs it, the guide is read whole and replaces the old one.
    void storesTheGuide_data() {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("contentEncoding");
        QTest::addColumn<bool>("packed");
        QTest::newRow("XML") << QByteArray("application/xml; charset=utf-8") << QByteArray()
                             << false;
        QTest::newRow("gzip encoding")
            << QByteArray("application/xml; charset=utf-8") << QByteArray("gzip") << true;
        // Nothing in the headers says this body is packed, so it can only be recognised from the
        // bytes themselves.
        QTest::newRow("gzip file, no header")
            << QByteArray("application/octet-stream") << QByteArray() << true;
    }
    void storesTheGuide() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, contentEncoding);
        QFETCH(bool, packed);
        const QByteArray guide = GuideMaker::make(small());
        FakeProvider::Reply reply;
        reply.contentType = contentType;
        reply.contentEncoding = contentEncoding;
        reply.body = packed ? GuideMaker::gzip(guide) : guide;
        provider->on("/xmltv.php", reply);
        // Connected before the refresh starts, so that no early signal is missed.
        QSignalSpy progressed(ingest.get(), &GuideIngest::progressed);

        const GuideIngest::Outcome outcome = await(ingest->refresh(guideUrl(), store.get()));

        QCOMPARE(outcome.programmes, 3 * 48);
        QCOMPARE(outcome.skipped, 0);
        QVERIFY(!progressed.isEmpty());
        QVERIFY(!ingest->running());
        // The new guide has no "old.tv" channel: an empty answer shows that the old programmes
        // were replaced and not merged.
        QVERIFY(oldGuide().isEmpty());
        // The guide writes its times at +0100; they are kept as instants.
        const QList<GuideProgramme> evening = await(store->window(
            {u"ch1.demo"_s, u"ch2.demo"_s}, midnight + 20 * 3600, midnight + 21 * 3600));
        // Programme 40 starts 40 half hours after midnight, at 20:00, and 41 at 20:30. Number 42
        // starts at 21:00, where the window ends, and is left out.
        QCOMPARE(titles(evening),
                 (QStringList{GuideMaker::title(1, 40), GuideMaker::title(1, 41),
                              GuideMaker::title(2, 40), GuideMaker::title(2, 41)}));
        QCOMPARE(evening.first().start, midnight + 20 * 3600);
        QCOMPARE(provider->requests().last().path, QByteArray("/xmltv.php"));
        QVERIFY(QFile::exists(store->path()));
        // Installing uses up the pending file; one still lying here would mean the guide was
        // copied or left half installed.
        QVERIFY(!QFile::exists(store->pendingPath()));
    }

    // The progress counts what came over the network against the announced length.
    void progressCountsTheBytes() {
        GuideMaker::Options options = small();
        // 40 channels make 40 * 48 = 1920 programmes, a longer guide than the usual 144.
        options.channels = 40;
        FakeProvider::Reply reply;
        reply.body = GuideMaker::gzip(GuideMaker::make(options));
        reply.contentEncoding = "gzip";
        // Leaves time to see the refresh running with no programme counted yet, before the body
        // has come in.
        reply.delay = std::chrono::milliseconds(300);
        provider->on("/xmltv.php", reply);
        auto refresh = ingest->refresh(guideUrl(), store.get());
        QTRY_VERIFY(ingest->running());
        QCOMPARE(ingest->progress().programmes, 0);
        GuideIngest::Progress last;
        // The lambda writes to a local variable, so the refresh has to be over before this
        // function returns. The await below sees to that.
        connect(ingest.get(), &GuideIngest::progressed, this,
                [&last, this] { last = ingest->progress(); });
        QCOMPARE(await(std::move(refresh)).programmes, 40 * 48);
        // The body is sent packed, so both figures are the packed size and not the length of the
        // XML inside.
        QCOMPARE(last.bytes, reply.body.size());
        QCOMPARE(last.totalBytes, reply.body.size());
        QCOMPARE(last.programmes, 40 * 48);
    }

    // A guide that ends early, packed (with the encoding header or as a gzip file) or not, at
    // any point (in the packing's own header too), was readable: it says so, and stores nothing.
    void aGuideCutShort_data() {
        QTest::addColumn<QByteArray>("encoding"); // "file": a gzip file, no header; "": unpacked
        QTest::addColumn<double>("share");        // of the body sent
        QTest::addColumn<int>("bytes");           // or so many bytes
        for (const char* encoding : {"gzip", "file"}) {
            // Two bytes are just the mark by which gzip is recognised. Seven, in the next row, end
            // inside its fixed header of ten bytes, before any packed data.
            QTest::addRow("%s, its first two bytes", encoding) << QByteArray(encoding) << 0.0 << 2;
            QTest::addRow("%s, in its header", encoding) << QByteArray(encoding) << 0.0 << 7;
            QTest::addRow("%s, a third", encoding) << QByteArray(encoding) << 1.0 / 3 << 0;
            // A gzip stream closes with eight bytes of checksum and length. Without the last one
            // the whole XML can still be unpacked, yet the guide must count as cut short.
            QTest::addRow("%s, all but its last byte", encoding)
                << QByteArray(encoding) << 0.0 << -1;
        }
        QTest::newRow("unpacked, half") << QByteArray() << 0.5 << 0;
    }
    void aGuideCutShort() {
        QFETCH(QByteArray, encoding);
        QFETCH(double, share);
        QFETCH(int, bytes);
        const QByteArray plain = GuideMaker::make(small());
        const QByteArray whole = encoding.isEmpty() ? plain : GuideMaker::gzip(plain);
        FakeProvider::Reply reply;
        // A positive count keeps that many bytes, a negative one drops them from the end, and zero
        // falls back to the share. For a body of 3000 bytes, 7 keeps 7, -1 keeps 2999, and 0 with
        // a share of one third keeps about 1000.
        reply.body = whole.left(bytes > 0   ? bytes
                                : bytes < 0 ? whole.size() + bytes
                                            : qsizetype(double(whole.size()) * share));
        // "file" is not a real encoding: its body is packed all the same, but no header is sent.
        if (encoding == "gzip")
            reply.contentEncoding = encoding;
        provider->on("/xmltv.php", reply);
        const auto failed = failureOf<GuideFailure>(ingest->refresh(guideUrl(), store.get()));
        QVERIFY(failed);
        QCOMPARE(failed->text(), u"The guide ended before its end."_s);
        QCOMPARE(oldGuide(), QStringList{u"Old"_s});
    }

    // Every broken or hostile answer fails with a text of its own, or is read for what it
    // holds; a guide that fails never replaces the one in use.
    void hostileGuides_data() {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QString>("failure"); // empty: the guide is stored
        QTest::addColumn<QStringList>("stored");
        const QString anyFailure = u"*"_s;
        // Takes in the general kinds, so one added to Hostile later is tested here without a new
        // row. Kinds made for streams do not apply, and those made for guides have rows of their
        // own below with exact results.
        for (const Hostile::Kind& kind : Hostile::kinds())
            if (!Hostile::forStreams(kind.name) && !Hostile::forGuide(kind.name))
                QTest::newRow(kind.name) << QByteArray(kind.name) << anyFailure << QStringList();
        QTest::newRow("guide-laughs")
            << QByteArray("guide-laughs") << u"The guide declares entities; it is not read."_s
            << QStringList();
        QTest::newRow("guide-external")
            << QByteArray("guide-external") << u"The guide declares entities; it is not read."_s
            << QStringList();
        QTest::newRow("guide-cut")
            << QByteArray("guide-cut") << u"The guide ended before its end."_s << QStringList();
        QTest::newRow("guide-endless")
            << QByteArray("guide-endless") << u"The guide is larger than 4 MB; it was not stored."_s
            << QStringList();
        // From here on the guide is accepted with what is usable in it: the one title listed is
        // all that may be stored for "ch0.demo".
        QTest::newRow("guide-bad-times")
            << QByteArray("guide-bad-times") << QString() << QStringList{u"Hostile 20"_s};
        QTest::newRow("guide-unknown-channel")
            << QByteArray("guide-unknown-channel") << QString() << QStringList{u"Hostile 21"_s};
        // The title is not refused for its length but cut to the reader's limit.
        QTest::newRow("guide-huge-title") << QByteArray("guide-huge-title") << QString()
                                          << QStringList{QString(XmltvReader::textLimit, u'T')};
    }
    void hostileGuides() {
        QFETCH(QByteArray, kind);
        QFETCH(QString, failure);
        QFETCH(QStringList, stored);
        provider->setHostile(kind);
        // 4 << 20 is 4,194,304 bytes, the "4 MB" of the failure text. The low limit lets the
        // endless guide reach it quickly.
        ingest->setMaximumGuideBytes(4 << 20);

        const auto failed = failureOf<GuideFailure>(ingest->refresh(guideUrl(), store.get()));

        if (failure.isEmpty()) {
            QVERIFY2(!failed, failed ? qPrintable(failed->text()) : "");
            // The window runs from 1970 to far beyond the guide, so a programme stored with a
            // wrong time would show up too.
            QCOMPARE(titles(await(store->window({u"ch0.demo"_s}, 0, midnight * 2))), stored);
            return;
        }
        QVERIFY(failed);
        if (failure != u"*")
            QCOMPARE(failed->text(), failure);
        QVERIFY(!failed->text().isEmpty());
        QVERIFY(!failed->text().contains(password));
        // The encoded password would slip past the check above; its first word reads the same in
        // both forms.
        QVERIFY(!failed->text().contains(u"s3cr3t"_s));
        QCOMPARE(oldGuide(), QStringList{u"Old"_s});
        QVERIFY(!QFile::exists(store->pendingPath()));
    }

    // A cancelled fetch ends at once and keeps the guide in use; the next one runs.
    void cancelKeepsTheOldGuide() {
        holdGuide();
        auto refresh = ingest->refresh(guideUrl(), store.get());
        // The request has reached the provider and is held there, so the cancel below hits a fetch
        // that is truly under way.
        QTRY_COMPARE(provider->pending(), 1);
        ingest->cancel();
        QVERIFY(failureOf<CancelledFailure>(std::move(refresh)));
        QVERIFY(!ingest->running());
        QCOMPARE(oldGuide(), QStringList{u"Old"_s});

        // The reply set for this path is still a held one, so it must be released or the second
        // refresh would never finish.
        provider->release();
        QCOMPARE(await(ingest->refresh(guideUrl(), store.get())).programmes, 3 * 48);
    }

    // Dropping the ingest mid-fetch stops its thread; nothing is installed.
    void endingMidFetchStopsTheThread() {
        holdGuide();
        auto refresh = ingest->refresh(guideUrl(), store.get());
        QTRY_COMPARE(provider->pending(), 1);
        // The future outlives the ingest that made it and still has to end, here as cancelled, or
        // whoever waits on it would hang.
        ingest.reset();
        QVERIFY(failureOf<CancelledFailure>(std::move(refresh)));
        QCOMPARE(oldGuide(), QStringList{u"Old"_s});
    }

    // A guide many times larger than the memory it may take passes through in pieces.
    void aLargeGuideKeepsMemoryBounded() {
        if (residentMemoryUntold)
            QSKIP(residentMemoryUntold);
        GuideMaker::Options options = small();
        options.channels = 600;
        options.days = 7;
        options.descriptionWords = 90;
        FakeProvider::Reply reply;
        qint64 unpacked = 0;
        {
            // The block frees the plain XML before the first memory reading; kept, it would raise
            // the starting figure and hide growth. The packed body stays and is part of that
            // figure.
            const QByteArray guide = GuideMaker::make(options);
            unpacked = guide.size();
            reply.body = GuideMaker::gzip(guide);
        }
        reply.contentEncoding = "gzip";
        provider->on("/xmltv.php", reply);
        // The shift binds tighter than the comparison: the guide must exceed 150 MiB. With a bound
        // of 64 MiB on growth, holding it whole in memory would fail the test.
        QVERIFY2(unpacked > 150 << 20, qPrintable(QString::number(unpacked)));
        const double before = residentMiB();
        double most = before;
        connect(ingest.get(), &GuideIngest::progressed, this,
                [&most] { most = std::max(most, residentMiB()); });

        QCOMPARE(await(ingest->refresh(guideUrl(), store.get())).programmes, 600 * 7 * 48);

        // One more reading after the end, since the last progress signal may come before the guide
        // is finished and installed.
        most = std::max(most, residentMiB());
        QVERIFY2(most - before < 64, qPrintable(QString::number(most - before)));
    }

    // The keeper renews a guide that is missing or a day old, and only then.
    void keeperRenewsAnOldGuide() {
        GuideKeeper keeper(dir.filePath(u"kept.sqlite"_s));
        const ZelvoCredentials credentials(u"viewer"_s, password, provider->baseUrl());
        FakeProvider::Reply reply;
        reply.body = GuideMaker::make(small());
        provider->on("/xmltv.php", reply);
        QSignalSpy state(&keeper, &GuideKeeper::stateChanged);
        // No file has been stored under this name yet, and a missing guide counts as old.
        QVERIFY(keeper.old());

        keeper.refreshIfOld(credentials);
        QVERIFY(keeper.refreshing());
        QTRY_VERIFY(!keeper.refreshing());
        QCOMPARE(keeper.failure(), QString());
        QVERIFY(!keeper.old());
        // One signal for the start of the renewal and one for its end.
        QCOMPARE(state.size(), 2);
        keeper.refreshIfOld(credentials);
        QVERIFY(!keeper.refreshing());
        // The second refreshIfOld() found a fresh guide and sent no request.
        QCOMPARE(provider->requests().size(), 1);

        QFile file(keeper.store()->path());
        // The file has to be open for its time to be set; this mode leaves the content as it is.
        // At 25 hours the guide is just past the age of a day.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-25 * 3600),
                                 QFileDevice::FileModificationTime));
        file.close();
        QVERIFY(keeper.old());
        FakeProvider::Reply notFound;
        notFound.status = 404;
        provider->on("/xmltv.php", notFound);
        keeper.refreshIfOld(credentials);
        QTRY_VERIFY(!keeper.refreshing());
        QCOMPARE(provider->requests().size(), 2);
        QCOMPARE(keeper.failure(), u"The provider gave no guide (404)."_s);
        // A failed renewal keeps the guide it was to replace. The window is the first half hour,
        // so one programme fits: the next starts where the window ends.
        QCOMPARE(await(keeper.store()->window({u"ch0.demo"_s}, midnight, midnight + 1800)).size(),
                 1);
    }

    // Clearing ends a renewal under way and leaves no guide, old or new.
    // The subtitle language setting the keeper is given chooses among a programme's titles.
    void keeperTakesTitlesInThePreferredLanguage() {
        FakeProvider::Reply reply;
        reply.contentType = "application/xml; charset=utf-8";
        // The English title comes first, so simply taking the first one would fail. With the
        // setting "bcs" the title marked "sr" has to win.
        reply.body = "<tv><programme start=\"20260601200000 +0000\" stop=\"20260601203000 +0000\" "
                     "channel=\"a.tv\"><title lang=\"en\">Evening news</title>"
                     "<title lang=\"sr\">Dnevnik</title></programme></tv>";
        provider->on("/xmltv.php", reply);
        GuideKeeper keeper(dir.filePath(u"languages.sqlite"_s));
        await(
            keeper.refresh(ZelvoCredentials(u"viewer"_s, password, provider->baseUrl()), u"bcs"_s));
        QCOMPARE(keeper.failure(), QString());
        const qint64 eight =
            QDateTime::fromString(u"2026-06-01T20:00:00Z"_s, Qt::ISODate).toSecsSinceEpoch();
        QCOMPARE(titles(await(keeper.store()->window({u"a.tv"_s}, eight, eight + 1800))),
                 QStringList{u"Dnevnik"_s});
    }

    // A renewal ended by clear() is not reported as a failure, and neither the stored file nor the
    // pending one remains. The fetch starts whether the file is missing or is the one
    // keeperRenewsAnOldGuide() left: that one is dated 25 hours back and so counts as old.
    void keeperClearEndsARenewal() {
        GuideKeeper keeper(dir.filePath(u"kept.sqlite"_s));
        holdGuide();
        keeper.refreshIfOld(ZelvoCredentials(u"viewer"_s, password, provider->baseUrl()));
        QTRY_COMPARE(provider->pending(), 1);
        await(keeper.clear());
        QVERIFY(!keeper.refreshing());
        QCOMPARE(keeper.failure(), QString());
        QVERIFY(!QFile::exists(keeper.store()->path()));
        QVERIFY(!QFile::exists(keeper.store()->pendingPath()));
    }
};

// The tests need an event loop but no window system. The include after this is required because
// the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestGuideIngest)
#include "tst_guide_ingest.moc"
