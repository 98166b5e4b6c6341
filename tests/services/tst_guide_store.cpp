/*
 * Checks the guide's database on its own, without network or XML: programmes are written to a
 * pending file, installed, and read back by time window or by words. The tests share one small
 * evening of five programmes whose times touch and overlap on purpose, so that the edges of a
 * window and of a search can be told. The order is always write, commit, install, and only then
 * read. The last test writes a guide of 300,000 programmes and watches the memory it takes.
 */
#include "await.h"
#include "guide_store.h"
#include "resident_memory.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Takes a length in minutes and stores an end in seconds: a start of eight - 1800 with 90 minutes
// ends at eight + 3600.
GuideProgramme programme(const char* channel, qint64 start, qint64 minutes, const char* title,
                         const char* description = "") {
    return {QString::fromUtf8(channel), start, start + minutes * 60, QString::fromUtf8(title),
            QString::fromUtf8(description)};
}

constexpr qint64 eight = 1'781'632'800; // an evening at 20:00 UTC

// The channel is put in front because programmes on different channels can have similar titles;
// the order of the list is kept.
QStringList titles(const QList<GuideProgramme>& programmes) {
    QStringList found;
    for (const GuideProgramme& p : programmes)
        found << p.channel + u' ' + p.title;
    return found;
}

// Leaves a complete pending file that is not yet in use; the caller has to install it. When a
// programme is refused, the writer goes out of scope uncommitted and takes its file with it.
bool write(const GuideStore& store, const QList<GuideProgramme>& programmes) {
    GuideWriter writer(store.pendingPath());
    for (const GuideProgramme& p : programmes)
        if (!writer.add(p))
            return false;
    return writer.commit();
}

} // namespace

class TestGuideStore : public QObject {
    Q_OBJECT
    // A folder as a user's can be named: spaces and letters outside ASCII.
    QTemporaryDir dir{QDir::tempPath() + u"/Zoë Ünal guide-XXXXXX"_s};
    std::unique_ptr<GuideStore> store;

    // In seconds from `eight`, "Utakmica" runs from -1800 to 3600, "Vijesti" from 3600 to 5400,
    // "Češko ljeto" from 0 to 7200 and "Kviz" from 7200 to 10800. The word "utakmica" is in two
    // titles and in the description of "Kviz", which the search tests rely on.
    const QList<GuideProgramme> evening{
        programme("sport1.hr", eight - 1800, 90, "Utakmica", "Prijenos uživo"),
        programme("sport1.hr", eight + 3600, 30, "Vijesti", "Vijesti dana"),
        programme("film.hr", eight, 120, "Češko ljeto", "Film o ljetu"),
        programme("film.hr", eight + 7200, 60, "Kviz", "Pitanja i odgovori, utakmica znanja"),
        programme("other", eight, 60, "Utakmica drugdje"),
    };

private slots:
    void init() {
        store = std::make_unique<GuideStore>(dir.filePath(u"guide.sqlite"_s));
        // The folder is shared between tests, so the guide of the previous one is removed here.
        await(store->clear());
    }

    // A new guide replaces the one in use only once it is complete: a write that fails or is
    // abandoned leaves the old guide as it was, and no file behind.
    void aNewGuideReplacesTheOldOnlyWhenComplete() {
        // With no guide stored, a window is empty and not an error.
        QVERIFY(await(store->window({u"sport1.hr"_s}, eight, eight + 3600)).isEmpty());
        QVERIFY(write(*store, evening));
        await(store->install());
        QCOMPARE(titles(await(store->window({u"sport1.hr"_s}, eight, eight + 7200))),
                 (QStringList{u"sport1.hr Utakmica"_s, u"sport1.hr Vijesti"_s}));

        {
            // The writer ends with its block and without a commit; its destructor has to remove
            // the pending file.
            GuideWriter abandoned(store->pendingPath());
            QVERIFY(abandoned.add(programme("sport1.hr", eight, 60, "Half")));
        }
        QVERIFY(!QFile::exists(store->pendingPath()));
        QCOMPARE(await(store->window({u"sport1.hr"_s}, eight, eight + 7200)).size(), 2);

        QVERIFY(write(*store, {programme("sport1.hr", eight, 60, "New")}));
        await(store->install());
        // Two days wide, so that any programme left over from the first guide would be seen as
        // well.
        QCOMPARE(titles(await(store->window({u"sport1.hr"_s}, eight - 86400, eight + 86400))),
                 QStringList{u"sport1.hr New"_s});

        await(store->clear());
        QVERIFY(!QFile::exists(store->path()));
        QVERIFY(await(store->window({u"sport1.hr"_s}, eight, eight + 7200)).isEmpty());
    }

    // What a grid shows: the channels asked for, the programmes overlapping the hours in view,
    // one running into them included.
    void aWindowHoldsWhatOverlapsIt() {
        QVERIFY(write(*store, evening));
        await(store->install());
        // "Vijesti" starts at the very second the window ends and is left out, while "Utakmica"
        // began half an hour earlier and is still running. "Utakmica drugdje" overlaps too, but
        // its channel was not asked for.
        QCOMPARE(titles(await(store->window({u"film.hr"_s, u"sport1.hr"_s}, eight, eight + 3600))),
                 (QStringList{u"film.hr Češko ljeto"_s, u"sport1.hr Utakmica"_s}));
        // "Vijesti" ends exactly where this window begins, so it does not overlap.
        QVERIFY(await(store->window({u"sport1.hr"_s}, eight + 5400, eight + 7200)).isEmpty());
        QVERIFY(await(store->window({u"nowhere"_s}, eight, eight + 3600)).isEmpty());
    }

    // Each case twice: alone, where reading the programmes in the order they end finds them,
    // and behind thousands of others that end sooner, where the full-text index must.
    void searchFindsWordsByTheirBeginning_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<bool>("behindOthers");
        const auto row = [](const char* name, const QString& text, const QStringList& found) {
            // Both rows expect the same result, so the two ways of searching must agree on matches
            // and on order.
            for (const bool behind : {false, true})
                QTest::addRow("%s%s", name, behind ? ", behind others" : "")
                    << text << found << behind;
        };
        // Listed by when they end: the first two at eight + 3600, where the earlier start comes
        // first, and "Kviz" last.
        row("a title's beginning", u"utak"_s,
            {u"sport1.hr Utakmica"_s, u"other Utakmica drugdje"_s, u"film.hr Kviz"_s});
        // Each word typed must match, which leaves out the two other programmes that have only
        // "utakmica".
        row("every word", u"utakmica drug"_s, {u"other Utakmica drugdje"_s});
        row("a description", u"pitanja"_s, {u"film.hr Kviz"_s});
        row("without accents", u"cesko"_s, {u"film.hr Češko ljeto"_s});
        row("accents typed", u"ČEŠK"_s, {u"film.hr Češko ljeto"_s});
        row("any letter case", u"VIJESTI"_s, {u"sport1.hr Vijesti"_s});
        row("inside a word", u"makica"_s, {});
        // Taken as query syntax this would find "Kviz" by its title. As plain words it finds
        // nothing, because no programme holds them all, and the unclosed bracket must not cause an
        // error.
        row("query syntax is only words", u"title:kviz OR \"\" * NEAR("_s, {});
        // Text with no word in it finds nothing, not everything.
        row("no words", u" - ."_s, {});
    }
    void searchFindsWordsByTheirBeginning() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QFETCH(bool, behindOthers);
        QList<GuideProgramme> programmes = evening;
        // The fillers end between eight - 3540 and eight - 3481, before any of the evening's
        // programmes but after the time searched from. They therefore stand first in the order of
        // ending and cannot be passed over as already ended.
        if (behindOthers)
            for (int n = 0; n < 6000; ++n)
                programmes << programme("filler", eight - 3600 + n % 60, 1, "Ostalo", "Nešto");
        QVERIFY(write(*store, programmes));
        await(store->install());
        QCOMPARE(titles(await(store->search(text, eight - 3600, 50))), found);
    }

    // Programmes that have ended are not found; the limit holds.
    void searchLooksAheadWithinItsLimit() {
        QVERIFY(write(*store, evening));
        await(store->install());
        // Both programmes titled "Utakmica" end at exactly eight + 3600 and already count as over;
        // only "Kviz" is still to come.
        QCOMPARE(titles(await(store->search(u"utakmica"_s, eight + 3600, 50))),
                 QStringList{u"film.hr Kviz"_s});
        // Three programmes match from time 0, so the single result is due to the limit.
        QCOMPARE(await(store->search(u"utakmica"_s, 0, 1)).size(), 1);
    }

    // A large guide is written with memory that does not grow with it.
    void writingALargeGuideKeepsMemoryBounded() {
        if (residentMemoryUntold)
            QSKIP(residentMemoryUntold);
        const QString description = QString(200, u'd');
        GuideWriter writer(store->pendingPath());
        // Read once the writer exists, so only what grows while programmes are added is counted.
        const double before = residentMiB();
        double most = before;
        for (int n = 0; n < 300'000; ++n) {
            // Goes through 3000 channels for each half hour: n = 299,999 is channel2999 in slot
            // 99, so every channel gets 100 programmes.
            const GuideProgramme p{u"channel%1"_s.arg(n % 3000), eight + (n / 3000) * 1800,
                                   eight + (n / 3000 + 1) * 1800, u"Programme %1"_s.arg(n),
                                   description};
            QVERIFY(writer.add(p));
            // Reading the memory for each programme would slow the loop, so it is sampled every
            // 10,000.
            if (n % 10'000 == 0)
                most = std::max(most, residentMiB());
        }
        QVERIFY(writer.commit());
        most = std::max(most, residentMiB());
        QVERIFY2(most - before < 64, qPrintable(QString::number(most - before)));
        await(store->install());
        // 100 half hours are 180,000 seconds, well inside the three days (259,200 seconds) asked
        // for.
        QCOMPARE(await(store->window({u"channel7"_s}, eight, eight + 86400 * 3)).size(), 100);
        // Words match by their beginning, but no other number starts with 299999, so there is one
        // result although five are allowed.
        QCOMPARE(titles(await(store->search(u"programme 299999"_s, 0, 5))),
                 QStringList{u"channel2999 Programme 299999"_s});
    }
};

QTEST_GUILESS_MAIN(TestGuideStore)
#include "tst_guide_store.moc"
