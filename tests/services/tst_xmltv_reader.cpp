/*
 * Feeds XMLTV guides to XmltvReader and checks the programmes, the error and the count of skipped
 * entries. The helper read() drives the reader for all guide tests: it cuts the bytes into pieces,
 * adds them in order until one is refused, and calls finish() only if none was. Programmes arrive
 * through a callback while bytes are still being added, which is why a guide that fails later can
 * still have delivered some. xmltvTime() is tested by itself in times().
 */
#include "xmltv_reader.h"

#include <QDateTime>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives the expected instants in seconds since 1970; the texts end in Z, so the machine's time
// zone plays no part.
qint64 utc(const char* text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toSecsSinceEpoch();
}

// A small guide with what real ones carry: a document type naming the XMLTV DTD, channels,
// titles in two languages, escapes, CDATA, markup inside a description, and programmes that
// cannot be placed.
const QByteArray guide =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    "\n"
    R"(<!DOCTYPE tv SYSTEM "xmltv.dtd">)"
    "\n"
    R"(<tv generator-info-name="x">)"
    "\n"
    R"(  <channel id="sport1.hr"><display-name>Sport 1</display-name><icon src="http://l/1.png"/></channel>)"
    "\n"
    R"(  <programme start="20261216200000 +0100" stop="20261216213000 +0100" channel="sport1.hr">)"
    "\n"
    R"(    <title lang="en">Match &amp; Talk</title>)"
    "\n"
    R"(    <title lang="hr">Utakmica i razgovor</title>)"
    "\n"
    R"(    <desc lang="en"><![CDATA[Live <b>football</b>]]></desc>)"
    "\n"
    R"(    <category>Sport</category>)"
    "\n"
    R"(  </programme>)"
    "\n"
    R"(  <programme start="20261216213000 +0100" stop="20261216220000 +0100" channel="sport1.hr">)"
    "\n"
    R"(    <title>Vijesti</title><desc>Night <i>news</i> today</desc>)"
    "\n"
    R"(  </programme>)"
    "\n"
    R"(  <programme start="2026121622" stop="20261216230000 +0100" channel="sport1.hr"><title>Bad start</title></programme>)"
    "\n"
    R"(  <programme start="20261216230000 +0100" stop="20261216220000 +0100" channel="sport1.hr"><title>Backwards</title></programme>)"
    "\n"
    R"(  <programme start="20261216230000 +0100" stop="20261217000000 +0100"><title>No channel</title></programme>)"
    "\n"
    R"(  <programme start="20261216230000" stop="20261217000000" channel="film.hr"><title>Kviz</title></programme>)"
    "\n"
    R"(</tv>)"
    "\n";

// Holds what one run of the reader gave. Programmes may be present even where fine is false.
struct Read {
    QList<GuideProgramme> programmes;
    bool fine = false;
    QString error;
    qint64 skipped = 0;
};

// Feeds `bytes` in pieces of `piece` bytes (all at once for 0).
Read read(const QByteArray& bytes, qsizetype piece, const QString& language = {}) {
    Read result;
    // The callback writes into result by reference, so result is declared before the reader and
    // outlives it.
    XmltvReader reader([&](GuideProgramme&& p) { result.programmes.append(std::move(p)); },
                       language);
    bool fine = true;
    // At least 1, so that the step is not zero even for empty input; then the loop does not run
    // and finish() alone decides.
    const qsizetype step = piece > 0 ? piece : std::max<qsizetype>(bytes.size(), 1);
    for (qsizetype at = 0; fine && at < bytes.size(); at += step)
        fine = reader.add(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)));
    // A refused piece ends the run without finish(), and the error is read from the reader as it
    // stands.
    result.fine = fine && reader.finish();
    result.error = reader.error();
    result.skipped = reader.skipped();
    return result;
}

} // namespace

class TestXmltvReader : public QObject {
    Q_OBJECT

private slots:
    void times_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("instant"); // -1: not a time
        // The offset is subtracted to reach UTC: 20:00 at +0100 is 19:00.
        QTest::newRow("own offset") << "20261216200000 +0100" << utc("2026-12-16T19:00:00Z");
        // A negative offset adds: 20:00 plus 5:30 is 01:30 on the next day.
        QTest::newRow("west of UTC") << "20261216200000 -0530" << utc("2026-12-17T01:30:00Z");
        QTest::newRow("no offset is UTC") << "20261216200000" << utc("2026-12-16T20:00:00Z");
        // Twelve digits, down to the minutes, are enough; the ten digits of "too short" below are
        // not.
        QTest::newRow("no seconds") << "202612162000 +0000" << utc("2026-12-16T20:00:00Z");
        QTest::newRow("no space before the offset")
            << "20261216200000+0200" << utc("2026-12-16T18:00:00Z");
        QTest::newRow("across the year") << "20270101003000 +0100" << utc("2026-12-31T23:30:00Z");
        // The column holds qint64, and QTest wants exactly that type, so a bare -1, an int, would
        // not do.
        QTest::newRow("no such day") << "20260230200000 +0100" << qint64(-1);
        QTest::newRow("no such hour") << "20261216250000 +0100" << qint64(-1);
        QTest::newRow("too short") << "2026121620 +0100" << qint64(-1);
        QTest::newRow("letters") << "2026121620000x +0100" << qint64(-1);
        QTest::newRow("offset too far") << "20261216200000 +2500" << qint64(-1);
        QTest::newRow("offset not a number") << "20261216200000 CET" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void times() {
        QFETCH(QString, text);
        QFETCH(qint64, instant);
        // An empty result becomes -1, the value the table uses for texts that are not a time.
        QCOMPARE(xmltvTime(text).value_or(-1), instant);
    }

    // The same programmes whichever way the bytes are cut.
    void readsAGuideAsItsBytesCome_data() {
        QTest::addColumn<int>("piece");
        QTest::newRow("at once") << 0;
        // Single bytes split every tag, the &amp; escape and the CDATA marks, so the reader has to
        // carry its state from one call to the next.
        QTest::newRow("byte by byte") << 1;
        QTest::newRow("in pieces of 7") << 7;
    }
    void readsAGuideAsItsBytesCome() {
        QFETCH(int, piece);
        const Read got = read(guide, piece);
        QVERIFY2(got.fine, qPrintable(got.error));
        // Programmes that cannot be placed are counted and passed over; they do not make the guide
        // fail.
        QCOMPARE(got.skipped, 3); // a bad start, a stop before the start, no channel
        // In CDATA the <b> is plain text and stays, while the real <i> element of the second
        // programme loses its tags and keeps its words. The last programme has no offset, so its
        // 23:00 is taken as UTC. With no language given, the first title is used.
        const QList<GuideProgramme> expected{
            {u"sport1.hr"_s, utc("2026-12-16T19:00:00Z"), utc("2026-12-16T20:30:00Z"),
             u"Match & Talk"_s, u"Live <b>football</b>"_s},
            {u"sport1.hr"_s, utc("2026-12-16T20:30:00Z"), utc("2026-12-16T21:00:00Z"), u"Vijesti"_s,
             u"Night news today"_s},
            {u"film.hr"_s, utc("2026-12-16T23:00:00Z"), utc("2026-12-17T00:00:00Z"), u"Kviz"_s, {}},
        };
        // Compared before the loop, since a failure returns here and keeps the indexing below
        // within the list.
        QCOMPARE(got.programmes.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(got.programmes[i].channel, expected[i].channel);
            QCOMPARE(got.programmes[i].start, expected[i].start);
            QCOMPARE(got.programmes[i].stop, expected[i].stop);
            QCOMPARE(got.programmes[i].title, expected[i].title);
            QCOMPARE(got.programmes[i].description, expected[i].description);
        }
    }

    // The subtitle language setting picks among a programme's titles; without one in it, or
    // with none set, the first stays.
    void thePreferredLanguageWins_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("title");
        // The setting names a group of languages, and the title marked "hr" falls within it,
        // though it comes second.
        QTest::newRow("Croatian as one of BCS") << "bcs"
                                                << "Utakmica i razgovor";
        QTest::newRow("English, the first") << "en"
                                            << "Match & Talk";
        QTest::newRow("none in German") << "de"
                                        << "Match & Talk";
        // No title carries this as its language, so it works like a setting without a match.
        QTest::newRow("none set") << "auto"
                                  << "Match & Talk";
    }
    void thePreferredLanguageWins() {
        QFETCH(QString, setting);
        QFETCH(QString, title);
        const Read got = read(guide, 0, setting);
        QVERIFY(got.fine);
        QCOMPARE(got.programmes.first().title, title);
        // No description in it: the first one stays.
        QCOMPARE(got.programmes.first().description, QStringLiteral("Live <b>football</b>"));
    }

    // Bad guides are refused with a reason, never expanded, fetched or grown without bound;
    // what was read before a cut is handed over.
    void hostileGuides_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("programmes");
        const QByteArray one =
            R"(<programme start="20261216200000 +0100" )"
            R"(stop="20261216210000 +0100" channel="a"><title>T</title></programme>)";
        // The first 40 bytes of the second programme end right after its start attribute, inside
        // the tag. Only the complete first programme is delivered.
        QTest::newRow("cut off") << QByteArray("<tv>" + one + one.left(40))
                                 << "The guide ended before its end." << 1;
        QTest::newRow("not XML") << QByteArray("\x1f\x8b\x08garbage<<<>")
                                 << "The guide is not readable XML." << 0;
        // Each level is ten of the one before: a is 10 characters, b 100 and c 1000. The
        // declarations alone end the reading, so the programme after them is not delivered.
        QTest::newRow("billion laughs")
            << QByteArray(R"(<?xml version="1.0"?><!DOCTYPE tv [<!ENTITY a "aaaaaaaaaa">)"
                          R"(<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">)"
                          R"(<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>)"
                          R"(<tv><programme start="20261216200000" stop="20261216210000" )"
                          R"(channel="a"><title>&c;</title></programme></tv>)")
            << "The guide declares entities; it is not read." << 0;
        // The replacement works on a copy, since it changes the array in place and one is shared
        // by other rows.
        QTest::newRow("an external entity")
            << QByteArray(R"(<?xml version="1.0"?><!DOCTYPE tv [<!ENTITY x SYSTEM )"
                          R"("file:///etc/passwd">]><tv>)" +
                          QByteArray(one).replace("<title>T", "<title>&x;") + "</tv>")
            << "The guide declares entities; it is not read." << 0;
        // No entity is declared in the guide itself, so the error differs from the two rows above.
        // An empty text here asks only that there is some error.
        QTest::newRow("an entity from outside")
            << QByteArray(
                   R"(<?xml version="1.0" standalone="no"?><!DOCTYPE tv SYSTEM )"
                   R"("http://127.0.0.1:9/x.dtd"><tv><programme start="20261216200000" )"
                   R"(stop="20261216210000" channel="a"><title>&x;</title></programme></tv>)")
            << "" << 0;
        // The attribute runs 256 KiB past the limit without a closing quote. Fed in 64 KiB pieces,
        // it has to be refused while more could still come, and the programme before it stays.
        QTest::newRow("a tag that never ends")
            << QByteArray("<tv>" + one + "<programme channel=\"" +
                          QByteArray(XmltvReader::tokenLimit + (256 << 10), 'x'))
            << "The guide has an element too large to read." << 1;
        // The same length as character data: the title's tag is complete, but its text has no end.
        QTest::newRow("a title that never ends")
            << QByteArray("<tv>" + one + "<programme channel=\"a\"><title>" +
                          QByteArray(XmltvReader::tokenLimit + (256 << 10), 'x'))
            << "The guide has an element too large to read." << 1;
    }
    void hostileGuides() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        QFETCH(int, programmes);
        const Read got = read(bytes, 64 * 1024);
        QVERIFY(!got.fine);
        if (!error.isEmpty())
            QCOMPARE(got.error, error);
        else
            QVERIFY(!got.error.isEmpty());
        QCOMPARE(got.programmes.size(), programmes);
        // Text of the file named by the external entity row would show up in a title; none may
        // carry it.
        for (const GuideProgramme& p : got.programmes)
            QVERIFY(!p.title.contains(u"root:"));
    }

    // A title of megabytes is cut to its first characters; the programme stays.
    void aHugeTitleIsCut() {
        // This title is 2 MiB (2,097,152 bytes) long but properly closed, so the guide is read to
        // its end, unlike the endless title in hostileGuides_data().
        const QByteArray title(2 << 20, 'y');
        const Read got = read(R"(<tv><programme start="20261216200000" stop="20261216210000" )"
                              R"(channel="a"><title>)" +
                                  title + "</title></programme></tv>",
                              64 * 1024);
        QVERIFY2(got.fine, qPrintable(got.error));
        QCOMPARE(got.programmes.size(), 1);
        // Exactly the limit is kept, neither an empty title nor a dropped programme. One letter is
        // one byte here, so bytes and characters count alike.
        QCOMPARE(got.programmes.first().title.size(), XmltvReader::textLimit);
    }
};

QTEST_GUILESS_MAIN(TestXmltvReader)
#include "tst_xmltv_reader.moc"
