#include "await.h"
#include "fake_provider.h"
#include "guide_keeper.h"
#include "guide_screen.h"
#include "navigator.h"
#include "player_screen.h"
#include "recent_programme.h"
#include "window_harness.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

using namespace Qt::StringLiterals;

// Every text the provider sends is markup that would fetch a picture from the fake provider if
// it were read as styled text. The whole road through the pages shows each of them, and not one
// picture is asked for.
class TestPlainText : public QObject, WindowHarness {
    Q_OBJECT
    FakeProvider provider;
    QByteArray markup; // <img src="http://127.0.0.1:<port>/evil.png" width=4000>

    // The texts now on screen (menus included) that hold the markup, and how each is shown.
    void collect(QQuickItem* root, QList<QQuickItem*>& found) {
        if (root->inherits("QQuickText") && root->isVisible() &&
            root->property("text").toString().contains(u"<img"))
            found << root;
        for (QQuickItem* child : root->childItems())
            collect(child, found);
    }
    // How many such texts are shown; -1 when one of them is read as markup.
    int checkShownPlain() {
        QList<QQuickItem*> found;
        collect(window->contentItem(), found); // the overlay with the menus is in it too
        for (QQuickItem* text : found)
            if (text->property("textFormat").toInt() != 0) // Text.PlainText
                return -1;
        return int(found.size());
    }
    int pictureRequests() const {
        int n = 0;
        for (const auto& request : provider.requests())
            n += request.path == "/evil.png";
        return n;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZELVO"),
                  QStringLiteral("ZELVO IPTV Player"))
            .clear();
        markup = R"(<img src=\")" + provider.baseUrl().toUtf8() + R"(/evil.png\" width=4000>)";
        const auto json = [](const QByteArray& body) {
            FakeProvider::Reply r;
            r.body = body;
            return r;
        };
        provider.on("/evil.png", json("not a picture"));
        provider.on("", json(R"({"user_info":{"auth":1,"username":")" + markup + R"("}})"));
        provider.on("get_live_categories",
                    json(R"([{"category_id":"1","category_name":")" + markup + R"("}])"));
        provider.on("get_live_streams", json(R"([{"stream_id":1,"name":")" + markup +
                                             R"(","tv_archive":1},)"
                                             R"({"stream_id":2,"name":")" +
                                             markup +
                                             R"(","tv_archive":1,)"
                                             R"("epg_channel_id":"plain.tv"}])"));
        const QString picture = QStringLiteral("<img src=\"") + provider.baseUrl() +
                                QStringLiteral("/evil.png\" width=4000>");
        const QByteArray title = picture.toUtf8().toBase64();
        // The full guide holds the second channel, its programme on now titled and described so.
        GuideStore* guide = GuideKeeper::shared().store();
        GuideWriter writer(guide->pendingPath());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QVERIFY(writer.add({u"plain.tv"_s, now - 600, now + 600, picture, picture}));
        QVERIFY(writer.commit());
        await(guide->install());
        provider.on("get_short_epg", json(recentProgramme().answer(title, markup)));
        provider.on("get_vod_categories",
                    json(R"([{"category_id":"1","category_name":")" + markup + R"("}])"));
        provider.on("get_vod_streams", json(R"([{"stream_id":5,"name":")" + markup + R"("}])"));
        provider.on("get_vod_info",
                    json(R"({"info":{"subtitles":[{"url":"http:\/\/127.0.0.1:1\/a.srt","label":")" +
                         markup + R"("}]}})"));
        provider.on("get_series_categories", json("[]"));
        provider.on("get_series", json(R"([{"series_id":7,"name":")" + markup + R"("}])"));
        provider.on("get_series_info",
                    json(R"({"episodes":{")" + markup + R"(":[{"id":"1","title":")" + markup +
                         R"(","episode_num":")" + markup + R"("}]}})"));

        STEP(start());
    }

    void everyProviderTextIsShownAsItStands() {
        failOnWarnings();
        STEP(signIn(provider.baseUrl()));

        // Live: a category, a channel, its title and guide row.
        QTRY_VERIFY(item("channel0"));
        click(item("channel0"));
        QTRY_COMPARE(item("guide")->property("count").toInt(), 1);
        QTRY_VERIFY(checkShownPlain() >= 4);

        // The guide: the channel, its programme, and the programme's details.
        click(item("destination_guide"));
        auto* guidePage = state<GuideScreenState>("guideState");
        QTRY_VERIFY(!guidePage->programmesAt(1).isEmpty());
        QTRY_VERIFY(checkShownPlain() >= 3);
        guidePage->openDetails(guidePage->programmesAt(1).first().toMap(), 1);
        QTRY_VERIFY(window->findChild<QObject*>("guideDetails")->property("opened").toBool());
        QTRY_VERIFY(checkShownPlain() >= 6); // and the details' title, channel and description
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->findChild<QObject*>("guideDetails")->property("visible").toBool());

        // Movies: a chip and a card, then the player page with its subtitle menu open.
        click(item("destination_movies"));
        QQuickItem* movies = item("moviesPage");
        QTRY_VERIFY(findItem(movies, QStringLiteral("card0")));
        QTRY_VERIFY(checkShownPlain() >= 2);
        click(findItem(movies, QStringLiteral("card0")));
        QTRY_VERIFY(window->findChild<PlayerScreenState*>("playerState"));
        QTRY_VERIFY(settled());
        QTRY_VERIFY(item("title")); // the player page's title
        click(item("subtitleButton"));
        QTRY_VERIFY(checkShownPlain() >= 2);     // the page's title and the menu's provider entry
        QTest::keyClick(window, Qt::Key_Escape); // the menu
        QTRY_VERIFY(!window->findChild<QObject*>("subtitleMenu")->property("visible").toBool());
        QTest::keyClick(window, Qt::Key_Escape); // the page
        QTRY_VERIFY(!window->findChild<PlayerScreenState*>("playerState"));
        QTRY_VERIFY(settled());

        // Series: a card, then the series page with its season and episode.
        click(item("destination_series"));
        QQuickItem* series = item("seriesPage");
        QTRY_VERIFY(findItem(series, QStringLiteral("card0")));
        click(findItem(series, QStringLiteral("card0")));
        QTRY_VERIFY(item("episode0"));
        QTRY_VERIFY(settled());
        QTRY_VERIFY(checkShownPlain() >= 4); // title, season, episode title and number

        QTest::qWait(300); // a picture asked for would have gone out by now
        QCOMPARE(pictureRequests(), 0);
    }

    void cleanupTestCase() { stop(); }
};

QTEST_MAIN(TestPlainText)
#include "tst_plain_text.moc"
