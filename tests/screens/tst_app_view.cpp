#include "fake_provider.h"
#include "live_tv_screen.h"
#include "login_screen.h"
#include "navigator.h"
#include "player_screen.h"
#include "recent_programme.h"
#include "settings_screen.h"
#include "shell_screen.h"
#include "user_data_file.h"
#include "window_harness.h"

#include <QAccessible>
#include <QDebug>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

// A statically linked QML plugin is registered only if the executable refers to it; without this
// line the engine could not find the module.
Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

// The real window with the Material style, offscreen, driven by keyboard and mouse. Any QML
// warning fails the test.
using namespace Qt::StringLiterals;

class TestAppView : public QObject, WindowHarness {
    Q_OBJECT
    FakeProvider provider;

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // The stored favourites of an earlier run would turn the heart test around.
        QSettings stored(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZELVO"),
                         QStringLiteral("ZELVO IPTV Player"));
        QVERIFY(stored.fileName().contains(QStringLiteral("qttest")));
        stored.clear();
        stored.sync();
        const auto json = [](const QByteArray& body) {
            FakeProvider::Reply r;
            r.body = body;
            return r;
        };
        provider.on("", json(R"({"user_info":{"auth":1,"username":"demo"}})"));
        provider.on("get_live_categories", json(R"([{"category_id":"1","category_name":"Sport"},)"
                                                R"({"category_id":"2","category_name":"News"}])"));
        provider.on(
            "get_live_streams",
            json(R"([{"stream_id":1,"name":"Sport Eins","tv_archive":1},)"
                 R"({"stream_id":2,"name":"Sport Zwei"},{"stream_id":3,"name":"Nachrichten"}])"));
        provider.on("get_live_streams?category_id=2",
                    json(R"([{"stream_id":3,"name":"Nachrichten"}])"));
        provider.on("get_short_epg", json(recentProgramme().answer("TWF0Y2g=")));
        provider.on("get_vod_categories",
                    json(R"([{"category_id":"1","category_name":"Akcija"},)"
                         R"({"category_id":"2","category_name":"Komedija"}])"));
        QByteArray movies = "[";
        for (int i = 0; i < 30; ++i)
            movies += QStringLiteral(R"(%1{"stream_id":%2,"name":"Film %2","stream_icon":""})")
                          .arg(i ? "," : "")
                          .arg(i)
                          .toUtf8();
        provider.on("get_vod_streams", json(movies + "]"));
        FakeProvider::Reply refused = json("oops");
        refused.status = 500;
        provider.on("get_vod_streams?category_id=1", refused);
        provider.on("get_vod_streams?category_id=2",
                    json(R"([{"stream_id":40,"name":"Smijeh"},{"stream_id":41,"name":"Suze"}])"));
        provider.on("get_series_categories", json("[]"));
        provider.on("get_series", json(R"([{"series_id":7,"name":"Serija"}])"));
        provider.on("get_series_info",
                    json(R"({"episodes":{"1":[{"id":"71","title":"Pilot","episode_num":1}]}})"));
        STEP(start());
        QCOMPARE(window->title(), QStringLiteral("ZELVO IPTV Player"));
    }
    void init() { failOnWarnings(); }

    void signInByKeyboard() {
        QTRY_VERIFY(state<LoginScreenState>("loginState"));
        auto* login = state<LoginScreenState>("loginState");
        login->setServer(provider.baseUrl());
        login->setRemember(false);

        // The hint of a field with an icon starts where its text does, after the icon.
        QQuickItem* password = item("password");
        QQuickItem* hint = nullptr;
        for (QQuickItem* child : password->childItems())
            if (child->property("text") == password->property("placeholderText"))
                hint = child;
        QVERIFY(hint);
        QCOMPARE(hint->x(), password->property("leftPadding").toReal());

        // Empty fields: the error line shows, nothing is sent.
        click(item("signIn"));
        QTRY_VERIFY(item("error")->isVisible());
        QCOMPARE(item("error")->property("text").toString(),
                 QStringLiteral("Unesi username i password."));
        QVERIFY(provider.requests().isEmpty());

        click(item("username"));
        QTRY_VERIFY(item("username")->hasActiveFocus());
        type("demo");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(item("password")->hasActiveFocus());
        type("secret");
        QCOMPARE(login->usernameInput(), QStringLiteral("demo"));
        QCOMPARE(login->passwordInput(), QStringLiteral("secret"));
        QCOMPARE(item("password")->property("displayText").toString(), QString(6, u'•'));
        click(item("eye"));
        QTRY_COMPARE(item("password")->property("displayText").toString(),
                     QStringLiteral("secret"));
        const auto hints =
            Qt::InputMethodHints(item("password")->property("inputMethodHints").toInt());
        QVERIFY(hints.testFlags(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText));

        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(state<ShellScreenState>("shellState"));
        QCOMPARE(provider.requests().first().query, "username=demo&password=secret");
        QTRY_VERIFY(!state<LoginScreenState>("loginState")); // the sign-in page is gone
    }

    void livePageSearchesPreviewsAndFavours() {
        auto* live = state<LiveTvScreenState>("liveState");
        QVERIFY(live);
        QQuickItem* channels = item("channelList");
        QTRY_COMPARE(channels->property("count").toInt(), 3);
        QTRY_COMPARE(item("category1")->property("label").toString(), QStringLiteral("News"));

        click(item("channelSearch"));
        type("sport");
        QTRY_COMPARE(channels->property("count").toInt(), 2);

        QVERIFY(item("noGuide")->isVisible());
        click(item("channel0"));
        QTRY_COMPARE(item("previewTitle")->property("text").toString(),
                     QStringLiteral("Sport Eins"));
        QTRY_COMPARE(item("guide")->property("count").toInt(), 1);
        QVERIFY(!item("noGuide")->isVisible());
        QVERIFY(item("catchup")->isVisible());

        click(findItem(item("channel1"), QStringLiteral("heart")));
        QTRY_COMPARE(live->favoriteCount(), 1);
        QCOMPARE(item("favorites")->property("trailing").toString(), QStringLiteral("1"));
        click(item("favorites"));
        QTRY_COMPARE(channels->property("count").toInt(), 1);

        // The search stays while the category changes.
        click(item("category1"));
        QTRY_VERIFY(!live->showingFavorites() && !live->loading());
        QCOMPARE(channels->property("count").toInt(), 0);
        click(item("allChannels"));
        QTRY_COMPARE(channels->property("count").toInt(), 2);

        // The keyboard goes from the search to the list; Return previews the current row.
        click(item("channelSearch"));
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(channels->hasActiveFocus());
        channels->setProperty("currentIndex", 0);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_COMPARE(item("previewTitle")->property("text").toString(),
                     QStringLiteral("Sport Zwei"));
    }

    // A live category dragged above another lands there and stays (the user's order).
    void aCategoryIsDraggedIntoPlace() {
        auto* live = state<LiveTvScreenState>("liveState");
        QTRY_COMPARE(item("category1")->property("label").toString(), QStringLiteral("News"));
        QQuickItem* news = item("category1");
        QQuickItem* sport = item("category0");
        const QPoint from = news->mapToScene(QPointF(40, news->height() / 2)).toPoint();
        const QPoint to = sport->mapToScene(QPointF(40, 4)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, from + (to - from) * step / 10);
            QTest::qWait(10);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        QTRY_COMPARE(item("category0")->property("label").toString(), QStringLiteral("News"));
        QCOMPARE(item("category1")->property("label").toString(), QStringLiteral("Sport"));
        QVERIFY(!live->loading());
        // Put back for the tests after.
        live->placeCategoryAt(0, 1);
        QTRY_COMPARE(item("category0")->property("label").toString(), QStringLiteral("Sport"));
    }

    // Checks both sides of the limit: at 1050 the rail is 232 wide with extended destinations, and
    // one pixel less makes it compact at 88.
    void railFollowsTheWindowWidth() {
        QVERIFY(item("rail"));
        QVERIFY(item("destination_live"));
        window->resize(1050, 700);
        QTRY_COMPARE(item("rail")->width(), 232.0);
        QVERIFY(item("destination_live")->property("extended").toBool());
        window->resize(1049, 700);
        QTRY_COMPARE(item("rail")->width(), 88.0);
        QVERIFY(!item("destination_live")->property("extended").toBool());
    }

    void moviesAndSeries() {
        window->resize(1280, 800);
        click(item("destination_movies"));
        QQuickItem* movies = item("moviesPage");
        QVERIFY(movies);
        QQuickItem* grid = findItem(movies, QStringLiteral("grid"));
        QTRY_COMPARE(grid->property("count").toInt(), 30);
        // 1280 less the extended rail and its divider leaves 1047: five columns.
        QCOMPARE(grid->property("columns").toInt(), 5);
        QTRY_VERIFY(findItem(grid, QStringLiteral("card4")));
        const QQuickItem* first = findItem(grid, QStringLiteral("card0"));
        const QQuickItem* fifth = findItem(grid, QStringLiteral("card4"));
        QTRY_COMPARE(first->width(), (1047.0 - 48 - 4 * 14) / 5); // once the resize is laid out
        QTRY_COMPARE(first->height(), 260.0);
        QTRY_VERIFY(qAbs(fifth->mapToItem(movies, QPointF(fifth->width(), 0)).x() - (1047 - 24)) <
                    1);
        window->resize(800, 700); // compact rail: 711 wide, three columns
        QTRY_COMPARE(grid->property("columns").toInt(), 3);
        QTRY_VERIFY(qAbs(findItem(grid, QStringLiteral("card0"))->width() -
                         (711.0 - 48 - 2 * 14) / 3) < 0.01);

        // Scrolled down, a search shows its answers from their first, and the keys begin there.
        QVERIFY(QQuickTest::qWaitForPolish(window));
        QVERIFY(QMetaObject::invokeMethod(grid, "positionViewAtEnd"));
        QTRY_VERIFY(grid->property("contentY").toDouble() > 1000);
        click(findItem(movies, QStringLiteral("search")));
        type("film 2");
        QTRY_COMPARE(grid->property("count").toInt(), 11); // 2 and 20 to 29
        QTRY_VERIFY(grid->property("atYBeginning").toBool());
        QTRY_COMPARE(findItem(grid, QStringLiteral("card0"))->property("name").toString(),
                     QStringLiteral("Film 2"));
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(grid->hasActiveFocus());
        QCOMPARE(grid->property("currentIndex").toInt(), 0);
        click(findItem(movies, QStringLiteral("search")));
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(window, Qt::Key_Backspace);
        QTRY_COMPARE(grid->property("count").toInt(), 30);

        // A refused category says why in place of the grid; the next choice shows its items.
        click(findItem(movies, QStringLiteral("chip0")));
        QQuickItem* failure = findItem(movies, QStringLiteral("loadFailure"));
        QTRY_VERIFY(failure->isVisible());
        QVERIFY(failure->property("text").toString().contains(u"(500)"));
        QVERIFY(!grid->isVisible());
        click(findItem(movies, QStringLiteral("chip1")));
        QTRY_COMPARE(grid->property("count").toInt(), 2);
        QVERIFY(grid->isVisible() && !failure->isVisible());
        click(findItem(movies, QStringLiteral("search")));
        type("SUZ");
        QTRY_COMPARE(grid->property("count").toInt(), 1);
        QTRY_COMPARE(findItem(grid, QStringLiteral("card0"))->property("name").toString(),
                     QStringLiteral("Suze"));
        QVERIFY(findItem(findItem(grid, QStringLiteral("card0")), QStringLiteral("fallback"))
                    ->isVisible());

        // A series opens its page; its one season is open; an episode opens the player page.
        click(item("destination_series"));
        QQuickItem* series = item("seriesPage");
        QTRY_VERIFY(findItem(series, QStringLiteral("card0")));
        // The page was laid out while hidden: clicks go where it is once it has been polished.
        QVERIFY(QQuickTest::qWaitForPolish(window));
        click(findItem(series, QStringLiteral("card0")));
        QTRY_VERIFY(item("seriesTitle"));
        QCOMPARE(item("seriesTitle")->property("text").toString(), QStringLiteral("Serija"));
        QTRY_VERIFY(item("episode0"));
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
        click(item("episode0"));
        QTRY_VERIFY(window->findChild<PlayerScreenState*>("playerState"));
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
        QCOMPARE(item("title")->property("text").toString(), QStringLiteral("Pilot"));
        // Escape closes a track menu, and only the menu, whether it was opened by a click or by
        // the keys; the next one leaves the page.
        for (const char* menu : {"audio", "subtitle"}) {
            QQuickItem* button = item(QString::fromLatin1(menu) + u"Button"_s);
            if (menu == std::string_view("audio")) {
                click(button);
            } else {
                button->forceActiveFocus(Qt::TabFocusReason);
                QTest::keyClick(window, Qt::Key_Return);
            }
            QObject* open = window->findChild<QObject*>(QString::fromLatin1(menu) + u"Menu"_s);
            QTRY_VERIFY(open->property("opened").toBool());
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!open->property("visible").toBool());
            QVERIFY(window->findChild<PlayerScreenState*>("playerState"));
        }
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!window->findChild<PlayerScreenState*>("playerState"));
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
        click(item("back"));
        QTRY_VERIFY(!item("seriesTitle"));
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
    }

    // "/" in a text field is a letter there; elsewhere it opens the one search, as Ctrl+F does
    // from any page. Its answers come grouped, the keys walk them past the headings, Return
    // opens one as its own page would, and Escape gives the keyboard back.
    void oneSearch() {
        auto* shell = state<ShellScreenState>("shellState");
        QObject* popup = window->findChild<QObject*>("globalSearch");
        QVERIFY(popup);
        QQuickItem* seriesSearch = findItem(item("seriesPage"), QStringLiteral("search"));
        click(seriesSearch);
        type("/");
        QCOMPARE(seriesSearch->property("text").toString(), QStringLiteral("/"));
        QVERIFY(!popup->property("opened").toBool());
        QTest::keyClick(window, Qt::Key_Backspace);

        QQuickItem* rail = item("destination_series");
        rail->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rail->hasActiveFocus());
        type("/");
        QTRY_VERIFY(popup->property("opened").toBool());
        QQuickItem* field = item("globalSearchField");
        QTRY_VERIFY(field->hasActiveFocus());
        type("sport");
        QQuickItem* answers = item("globalSearchAnswers");
        QTRY_COMPARE(answers->property("count").toInt(), 3); // the heading and two channels
        QTRY_VERIFY(item("answer0"));
        QCOMPARE(item("answer0")->property("title").toString(), QStringLiteral("Live TV channels"));
        QCOMPARE(item("answer0")->property("detail").toString(), QStringLiteral("2"));
        QCOMPARE(item("answer1")->property("title").toString(), QStringLiteral("Sport Eins"));
        QCOMPARE(item("globalSearchSummary")->property("text").toString(),
                 QStringLiteral("2 channels"));
        QTest::keyClick(window, Qt::Key_Down);
        QTRY_VERIFY(answers->hasActiveFocus());
        QCOMPARE(answers->property("currentIndex").toInt(), 1);
        QTest::keyClick(window, Qt::Key_Down);
        QTest::keyClick(window, Qt::Key_Down); // no further
        QCOMPARE(answers->property("currentIndex").toInt(), 2);
        QTest::keyClick(window, Qt::Key_Up);
        QTest::keyClick(window, Qt::Key_Up); // past the heading, back to the field
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!popup->property("opened").toBool());
        QTRY_VERIFY(rail->hasActiveFocus());
        QCOMPARE(shell->selectedIndex(), 3);

        // A channel previews on the live page, the search's field there emptied to show it.
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(popup->property("opened").toBool());
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QString()); // each search begins anew
        type("nachr");
        QTRY_COMPARE(answers->property("count").toInt(), 2);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(!popup->property("opened").toBool());
        QTRY_COMPARE(shell->selectedIndex(), 0);
        QTRY_COMPARE(item("previewTitle")->property("text").toString(),
                     QStringLiteral("Nachrichten"));
        QCOMPARE(item("channelSearch")->property("text").toString(), QString());

        // A series opens its page.
        QTest::keyClick(window, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(popup->property("opened").toBool());
        QTRY_VERIFY(field->hasActiveFocus());
        type("serij");
        QTRY_COMPARE(answers->property("count").toInt(), 2);
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(item("seriesTitle"));
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
        click(item("back"));
        QTRY_VERIFY(!item("seriesTitle"));
        QTRY_VERIFY(!item("stack")->property("busy").toBool());
    }

    void destinationsAndLanguage() {
        auto* shell = state<ShellScreenState>("shellState");
        QCOMPARE(item("destination_movies")->property("label").toString(),
                 QStringLiteral("Movies"));
        click(item("destination_series"));
        QTRY_COMPARE(shell->selectedIndex(), 3);
        QCOMPARE(item("pages")->property("currentIndex").toInt(), 3);
        shell->onLanguageChanged("de");
        QTRY_COMPARE(item("destination_movies")->property("label").toString(),
                     QStringLiteral("Filme"));
        QCOMPARE(item("destination_guide")->property("label").toString(),
                 QStringLiteral("TV-Programm"));
        QCOMPARE(item("destination_settings")->property("label").toString(),
                 QStringLiteral("Einstellungen"));
        // The settings page says which build runs: the project's own version.
        click(item("destination_settings"));
        QTRY_VERIFY(item("appVersion") && item("appVersion")->isVisible());
        QCOMPARE(item("appVersion")->property("text").toString(),
                 QStringLiteral("Version " ZELVO_VERSION));
        // The recordings folder is chosen in a folder dialog (Qt 6.8 may show it as a window of
        // its own, whose keys are its own).
        QMetaObject::invokeMethod(item("recordingsFolderRow"), "forceActiveFocus");
        QTRY_VERIFY(item("recordingsFolderRow")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_Return);
        QObject* dialog = window->findChild<QObject*>("recordingsFolderDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("visible").toBool());
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    // Export and import are two rows the keyboard reaches after the folder row, each named and
    // opening its file dialog; what a chosen file holds is asked about in a dialog whose three
    // named buttons take the keyboard, Escape cancelling and giving the row back its focus.
    void myDataRowsByKeyboard() {
        QTRY_VERIFY(item("recordingsFolderRow") && item("recordingsFolderRow")->isVisible());
        // Qt 6.8's file and folder dialogs may be windows of their own (the test before opened
        // one): the window's items have the keyboard again once it is the active one again.
        const auto activate = [this] {
            window->requestActivate();
            return QTest::qWaitForWindowActive(window);
        };
        QVERIFY(activate());
        QMetaObject::invokeMethod(item("recordingsFolderRow"), "forceActiveFocus");
        QTRY_VERIFY(item("recordingsFolderRow")->hasActiveFocus());
        const auto tabTo = [&](const char* name) {
            for (int i = 0; i < 20 && !item(name)->hasActiveFocus(); ++i)
                key(Qt::Key_Tab);
            return item(name)->hasActiveFocus();
        };
        QVERIFY(tabTo("exportDataRow"));
        QCOMPARE(spokenName(item("exportDataRow")), u"Export my data"_s);
        key(Qt::Key_Tab);
        QVERIFY(item("importDataRow")->hasActiveFocus());
        QCOMPARE(spokenName(item("importDataRow")), u"Import my data"_s);
        for (const char* row : {"exportDataRow", "importDataRow"}) {
            QVERIFY(activate());
            QMetaObject::invokeMethod(item(row), "forceActiveFocus");
            QTRY_VERIFY(item(row)->hasActiveFocus());
            key(Qt::Key_Return);
            QObject* dialog = window->findChild<QObject*>(
                row == std::string_view("exportDataRow") ? "exportDialog" : "importFileDialog");
            QVERIFY(dialog);
            QTRY_VERIFY(dialog->property("visible").toBool());
            QMetaObject::invokeMethod(dialog, "reject");
            QTRY_VERIFY(!dialog->property("visible").toBool());
        }

        QTemporaryDir folder;
        UserData data;
        data.lists.favorites = {{{u"1"_s, {}, u"<b>Sport</b> Eins"_s}, false}};
        data.settings = {{u"clock"_s, false}};
        QFile file(folder.filePath(u"data.json"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(UserDataFile::write(data, QDateTime::currentDateTimeUtc()));
        file.close();
        auto* settings = state<SettingsScreenState>("settingsState");
        QVERIFY(settings);
        QVERIFY(activate());
        settings->_readImport(QUrl::fromLocalFile(file.fileName()));
        QObject* dialog = window->findChild<QObject*>(u"importDialog"_s);
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(item("importAdd")->hasActiveFocus());
        for (const auto& [name, spoken] :
             {std::pair{"importAdd", u"Add to what is here"_s},
              std::pair{"importReplace", u"Replace"_s}, std::pair{"importCancel", u"Cancel"_s}}) {
            QTRY_VERIFY2(item(name)->hasActiveFocus(), name);
            QCOMPARE(spokenName(item(name)), spoken);
            key(Qt::Key_Tab);
        }
        key(Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("opened").toBool());
        QVERIFY(settings->importPreview().isEmpty());
        QTRY_VERIFY(item("importDataRow")->hasActiveFocus());
    }

    // Sign-out hands the sign-in page what it could not remove; the page shows it, readable by
    // a screen reader.
    void theSignInPageShowsWhatSignOutHandsIt() {
        auto* navigator = window->findChild<Navigator*>();
        QVERIFY(navigator);
        const QString notice = QStringLiteral("The saved password could not be removed.");
        navigator->clearAndShow(QStringLiteral("LoginScreen"), {{"notice", notice}});
        QTRY_VERIFY(state<LoginScreenState>("loginState"));
        QTRY_VERIFY(!state<ShellScreenState>("shellState"));
        QQuickItem* shown = item("notice");
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(shown->property("text").toString(), notice);
        QCOMPARE(QAccessible::queryAccessibleInterface(shown)->text(QAccessible::Name), notice);
    }

    void cleanupTestCase() { stop(); }
};

// Unlike the guiless variant, this main creates the GUI application object that a window needs.
QTEST_MAIN(TestAppView)
#include "tst_app_view.moc"
