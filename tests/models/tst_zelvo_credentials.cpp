/*
 * Builds addresses from a user name, password and server with ZelvoCredentials and compares their
 * encoded text. The two kinds of address follow different rules: apiUri puts the values in a
 * query, where a space becomes +, while the playback addresses put them in path segments, where it
 * becomes %20. Input that cannot give a proper address must raise FormatFailure. The last table
 * checks the name a ZelvoSession shows, which comes from the provider's reply or else from the
 * typed user name.
 */
#include "failures.h"
#include "zelvo_credentials.h"
#include "zelvo_session.h"

#include <QTest>

#include <boost/json/parse.hpp>

namespace {
const QString base = QStringLiteral("http://provider.test:80");

// Compares the encoded form because QUrl's default text decodes some escapes, which would hide
// whether a character was encoded.
QString text(const QUrl& url) {
    return QString::fromUtf8(url.toEncoded());
}
} // namespace

class TestZelvoCredentials : public QObject {
    Q_OBJECT
private slots:
    void apiUri_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QueryParameters>("extra");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "user"
                               << "pass" << QueryParameters{}
                               << base + "/player_api.php?username=user&password=pass";
        // The & and = of the password become %26 and %3D; left as typed, "&x=y" would be read as a
        // further parameter x.
        QTest::newRow("space, ampersand, equals")
            << "a b"
            << "p w&x=y" << QueryParameters{}
            << base + "/player_api.php?username=a+b&password=p+w%26x%3Dy";
        // ž is C5 BE in UTF-8 and č is C4 8D, so each letter gives two escapes. A typed + must
        // become %2B, since a bare + means a space in this query.
        QTest::newRow("non-ASCII as UTF-8, unreserved kept")
            << "ž-._~"
            << "č+/?#%" << QueryParameters{}
            << base + "/player_api.php?username=%C5%BE-._~&password=%C4%8D%2B%2F%3F%23%25";
        // Extra parameters follow the user name and password in the order given, so a container
        // that sorts its keys would break this row.
        QTest::newRow("guide order")
            << "u"
            << "p"
            << QueryParameters{{"action", "get_short_epg"}, {"stream_id", "77"}, {"limit", "20"}}
            << base + "/player_api.php?username=u&password=p&action=get_short_epg&stream_id=77&"
                      "limit=20";
    }
    void apiUri() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QueryParameters, extra);
        QFETCH(QString, expected);
        QCOMPARE(text(ZelvoCredentials(username, password, base).apiUri(extra)), expected);
    }

    // Keeping the slash would give "//player_api.php", a different path.
    void trailingSlashOfTheServerIsDropped() {
        QCOMPARE(text(ZelvoCredentials("u", "p", base + "/").apiUri()),
                 base + "/player_api.php?username=u&password=p");
    }

    void playbackUri_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("live defaults to ts") << "u"
                                             << "p"
                                             << "live" << base + "/live/u/p/77.ts";
        QTest::newRow("movie") << "u"
                               << "p"
                               << "movie" << base + "/movie/u/p/77.mkv";
        QTest::newRow("series") << "u"
                                << "p"
                                << "series" << base + "/series/u/p/77.mp4";
        // The path holds length, start and id in that order, although catchupUri takes the id
        // first.
        QTest::newRow("catch-up example")
            << "u"
            << "p"
            << "catchup" << base + "/timeshift/u/p/90/2024-03-03:07-05/77.ts";
        // In a path + is an ordinary character, so a space written as + would change the name.
        QTest::newRow("space is %20, not +") << "a b"
                                             << "c d"
                                             << "live" << base + "/live/a%20b/c%20d/77.ts";
        // These characters are allowed inside a path segment, so they are left alone here, though
        // the query form encodes them.
        QTest::newRow("path characters stay as typed")
            << "a+b&c"
            << "p=q:r@s"
            << "live" << base + "/live/a+b&c/p=q:r@s/77.ts";
        QTest::newRow("non-ASCII from UTF-8") << "ž"
                                              << "p"
                                              << "live" << base + "/live/%C5%BE/p/77.ts";
        // A name or password must never change which path, query or fragment is addressed.
        QTest::newRow("slash, question, hash, percent are encoded")
            << "a/b"
            << "c?d#e%f"
            << "live" << base + "/live/a%2Fb/c%3Fd%23e%25f/77.ts";
    }
    void playbackUri() {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        const ZelvoCredentials c(username, password, base);
        QUrl url;
        // A kind that is none of the three named ones ends in the catch-up branch, so a misspelt
        // kind in a new row would test catchupUri.
        if (kind == u"live")
            url = c.liveStreamUri("77");
        else if (kind == u"movie")
            url = c.movieUri("77", "mkv");
        else if (kind == u"series")
            url = c.seriesUri("77", "mp4");
        else
            url = c.catchupUri("77", 90, "2024-03-03:07-05");
        QCOMPARE(text(url), expected);
        QVERIFY(url.isValid());
    }

    void idsCannotEscapeTheirSegment() {
        const ZelvoCredentials c("u", "p", base);
        // With / as %2F and ? as %3F the whole id stays one segment, "..%2F..%2Fx%3Fy.mp4", which
        // is no longer a step to a parent folder.
        const QUrl url = c.movieUri("../../x?y", "mp4");
        QCOMPARE(text(url), base + "/movie/u/p/..%2F..%2Fx%3Fy.mp4");
        QCOMPARE(url.query(), QString());
    }

    // A dot segment would take the address to another folder.
    void dotSegmentsMakeNoAddress() {
        // User name and password are each a segment of their own, so both are tried.
        // Percent-encoding cannot help here, because a dot needs no escape and %2E is read as a
        // dot.
        for (const auto& [user, pass] : {std::pair{"..", "p"}, {"u", "."}})
            QVERIFY_THROWS_EXCEPTION(FormatFailure,
                                     ZelvoCredentials(user, pass, base).liveStreamUri("1"));
        // Only a segment that is exactly "." or ".." is refused; three dots or a leading dot are
        // ordinary names.
        QCOMPARE(text(ZelvoCredentials("...", ".a", base).liveStreamUri("1")),
                 base + "/live/.../.a/1.ts");
    }

    // The macro covers the constructor and the call together, so the failure may come from either.
    void unusableServerIsAFormatFailure() {
        QVERIFY_THROWS_EXCEPTION(FormatFailure,
                                 ZelvoCredentials("u", "p", "not an address").apiUri());
    }

    void displayName_data() {
        QTest::addColumn<QString>("userInfo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("provider's own name") << R"({"username":"Provider Name"})"
                                             << "Provider Name";
        QTest::newRow("kept with its spaces") << R"({"username":" x "})"
                                              << " x ";
        // Blankness is judged without the spaces, but a name that is not blank keeps them, as the
        // row before shows.
        QTest::newRow("blank falls back") << R"({"username":"  "})"
                                          << "typed";
        QTest::newRow("missing falls back") << R"({})"
                                            << "typed";
        // A number is not turned into text here: 5 counts as no name at all.
        QTest::newRow("not a text falls back") << R"({"username":5})"
                                               << "typed";
    }
    void displayName() {
        QFETCH(QString, userInfo);
        QFETCH(QString, expected);
        // "typed" is the user name of the credentials, which the fallback rows expect. Each row
        // must hold a JSON object, since the session is given one.
        const ZelvoSession session(ZelvoCredentials("typed", "p", base),
                                   boost::json::parse(userInfo.toStdString()).as_object());
        QCOMPARE(session.displayName(), expected);
    }
};

QTEST_GUILESS_MAIN(TestZelvoCredentials)
#include "tst_zelvo_credentials.moc"
