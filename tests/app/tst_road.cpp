#include "catalog_screen.h"
#include "diagnostics_screen.h"
#include "fake_provider.h"
#include "guide_keeper.h"
#include "guide_maker.h"
#include "guide_screen.h"
#include "live_tv_screen.h"
#include "login_screen.h"
#include "media_layer.h"
#include "player_screen.h"
#include "recent_programme.h"
#include "settings_screen.h"
#include "shell_screen.h"
#include "test_media.h"
#include "window_harness.h"
#include "zelvo_credentials.h"

#include <QAccessible>
#include <QClipboard>
#include <QDateTime>
#include <QDirIterator>
#include <QImage>
#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

// Macros, so that a failure names the step's own line.
#define WAIT_FOR_PLAYER_PAGE()                                                                     \
    QTRY_VERIFY(state<PlayerScreenState>("playerState"));                                          \
    QTRY_VERIFY(settled())
#define WAIT_FOR_PLAYER_PAGE_CLOSED()                                                              \
    QTRY_VERIFY(!state<PlayerScreenState>("playerState"));                                         \
    QTRY_VERIFY(settled())

using namespace Qt::StringLiterals;

namespace {
const QString user = u"roadviewer"_s;
// Distinctive, so that a search for it finds nothing by chance; '#' and '!' must be encoded in
// every address.
const QString password = u"Zq7#road-Pw!41"_s;

// Every Qt message of the run, as the program would have printed it without its silencing
// handler; searched for the password at the end.
QStringList messages;
QtMessageHandler previousHandler = nullptr;
void keepMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    messages.append(text);
    previousHandler(type, context, text);
}

// The forms in which the password could leak: as typed and as every encoder writes it.
QList<QByteArray> passwordForms() {
    return {password.toUtf8(), QUrl::toPercentEncoding(password),
            QUrl::toPercentEncoding(password, "!"), password.toUtf8().toBase64()};
}
} // namespace

// What a subscriber does from the first start to sign-out, in the real window on an OpenGL
// scene graph (Xvfb + Mesa) with real libmpv, against the fake provider with real media: once by
// mouse, then again by keyboard alone. The program's output, every file it wrote and every
// accessible name are searched for the password afterwards.
class TestRoad : public QObject, WindowHarness {
    Q_OBJECT
    FakeProvider provider;
    QDateTime started;
    // What the engine or a library writes to the standard error itself passes through a pipe:
    // shown as ever, and kept to be searched at the end.
    int savedStderr = -1;
    std::thread teeReader;
    std::mutex teeMutex;
    QByteArray stderrBytes;
    QStringList accessibleLeaks;
    QStringList unnamedControls;

public:
    // The program gets a temp folder of its own, made before anything of it or its libraries
    // asks for one: the search for the password then reads what this run wrote there, not
    // whatever else the machine keeps in its temp folder (a build tree, a whole system's root).
    static void initMain() {
        if (ownTemp().isValid())
            qputenv("TMPDIR", QFile::encodeName(ownTemp().path()));
    }

private:
    static QTemporaryDir& ownTemp() {
        static QTemporaryDir temp;
        return temp;
    }
    ZelvoCredentials credentials() const {
        return ZelvoCredentials(user, password, provider.baseUrl());
    }
    QQuickItem* stackTop() {
        return ::findItem(window->contentItem(), u"stack"_s)
            ->property("currentItem")
            .value<QQuickItem*>();
    }
    // An item of the page on top by objectName; for the shell, of the destination shown: the road
    // looks only at what a user sees.
    QQuickItem* item(const QString& name) {
        QQuickItem* top = stackTop();
        if (QQuickItem* pages = top ? findShown(top, u"pages"_s) : nullptr) {
            const int shown = pages->property("currentIndex").toInt();
            if (QQuickItem* rail = findShown(top, u"rail"_s);
                QQuickItem* found = findShown(rail, name))
                return found;
            const auto children = pages->childItems();
            return shown < children.size() ? findShown(children[shown], name) : nullptr;
        }
        return top ? findShown(top, name) : nullptr;
    }
    // A shown item of an open dialog or menu: those are drawn over every page.
    QQuickItem* shownPopupItem(const char* name) {
        QQuickItem* found = findShown(window->contentItem(), QString::fromLatin1(name));
        return found && found->isVisible() ? found : nullptr;
    }
    // The picture under the player page's bar: the bar's white icons alone would count as colour.
    bool pictureShown() {
        QQuickItem* top = stackTop();
        return top && colourful(top->property("contentItem").value<QQuickItem*>());
    }
    // What is open, for a failure's message: the pages and any popup still shown.
    QString pagesNow() {
        QString text = u"pages: "_s;
        const QQuickItem* stack = ::findItem(window->contentItem(), u"stack"_s);
        text += QString::number(stack->property("depth").toInt());
        const auto popups = window->contentItem()->findChildren<QQuickItem*>();
        for (const QQuickItem* it : popups)
            if (it->isVisible() && it->parentItem() &&
                QByteArrayView(it->parentItem()->metaObject()->className()) == "QQuickOverlay")
                text += u"; over them: "_s + QLatin1StringView(it->metaObject()->className());
        return text;
    }
    // Turns the mouse wheel over the page until `target` is inside the window, as a user scrolls
    // to a control below the fold. Qt 6.8 scrolls by the wheel smoothly: the page goes on moving
    // after a turn, and a press on a moving page only stops it. A user waits until it stands.
    void scrollTo(QQuickItem* target) {
        QVERIFY(target);
        QQuickItem* page = target->parentItem();
        while (page && !page->inherits("QQuickFlickable"))
            page = page->parentItem();
        const QPoint over(window->width() * 2 / 3, window->height() / 2);
        for (int i = 0; i < 40; ++i) {
            if (page)
                QTRY_VERIFY(!page->property("moving").toBool());
            const QRectF r =
                target->mapRectToScene(QRectF(0, 0, target->width(), target->height()));
            if (r.top() >= 0 && r.bottom() <= window->height())
                return;
            const int step = r.top() < 0 ? 120 : -120;
            QWheelEvent wheel(over, window->mapToGlobal(over), QPoint(), QPoint(0, step),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &wheel);
            QTest::qWait(30);
        }
        QFAIL("the wheel never brought the control into the window");
    }
    // Tab until the named control (or something inside it) has the keys; fails when Tab never
    // gets there, which is the point of the keyboard road.
    bool tabTo(const QString& name) {
        QStringList visited;
        for (int i = 0; i < 80; ++i) {
            if (QQuickItem* f = window->activeFocusItem())
                visited.append(f->objectName().isEmpty()
                                   ? QString::fromLatin1(f->metaObject()->className())
                                   : f->objectName());
            QQuickItem* target = item(name);
            for (QQuickItem* focus = window->activeFocusItem(); target && focus;
                 focus = focus->parentItem())
                if (focus == target)
                    return true;
            key(Qt::Key_Tab);
        }
        qWarning("Tab never reached %s; it went %s", qPrintable(name),
                 qPrintable(visited.mid(0, 40).join(u" > "_s)));
        return false;
    }
    // A drawn frame inside `area`: the test pictures are colourful, an empty view is black.
    bool colourful(QQuickItem* area) {
        if (!area)
            return false;
        const QImage frame = window->grabWindow();
        const QRectF r = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
        int coloured = 0;
        for (int y = int(r.top()) + 4; y < int(r.bottom()) - 4; y += 5)
            for (int x = int(r.left()) + 4; x < int(r.right()) - 4; x += 5) {
                const QColor c = frame.pixelColor(x, y);
                if (qMax(c.red(), qMax(c.green(), c.blue())) > 60)
                    ++coloured;
            }
        return coloured > 30;
    }
    // Every accessible name and description shown at this moment.
    // What a screen reader hears of the shown page: no text carries the password, and every
    // control a user can act on has a name (a bare "check box" or "button" says nothing).
    void checkAccessibleNames(const QString& step) {
        static const QSet<QAccessible::Role> controls = {
            QAccessible::Button,   QAccessible::CheckBox,     QAccessible::RadioButton,
            QAccessible::ComboBox, QAccessible::EditableText, QAccessible::Slider,
            QAccessible::SpinBox,  QAccessible::PageTab,      QAccessible::MenuItem,
            QAccessible::Link,     QAccessible::ButtonMenu,   QAccessible::ButtonDropDown,
            QAccessible::ScrollBar};
        // As when a screen reader runs: the controls make their accessible parts only then.
        QAccessible::setActive(true);
        QList<QQuickItem*> pending{window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem* it = pending.takeLast();
            if (!it->isVisible())
                continue;
            pending.append(it->childItems());
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(it);
            if (!iface || iface->state().invisible)
                continue;
            for (const auto kind : {QAccessible::Name, QAccessible::Description})
                if (iface->text(kind).contains(password))
                    accessibleLeaks.append(step + u": "_s + it->metaObject()->className());
            QString name = iface->text(QAccessible::Name);
            // Qt withholds a password field's name; its description, which screen readers
            // announce instead, carries the hint.
            if (name.isEmpty() && iface->state().passwordEdit)
                name = iface->text(QAccessible::Description);
            if (controls.contains(iface->role()) && name.trimmed().isEmpty())
                unnamedControls.append(step + u": "_s + it->metaObject()->className() + u' ' +
                                       it->objectName());
        }
    }
    void startProgram() {
        // The one seam: the sign-in page talks to the fake provider instead of the build's.
        STEP(start(provider.baseUrl()));
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(window));
    }
    QString railLabel(const QString& key) {
        return item(u"destination_"_s + key)->property("label").toString();
    }

private slots:
    void initTestCase() {
        if (qgetenv("DISPLAY").isEmpty())
            QSKIP("needs an X display with OpenGL (scripts/test starts Xvfb)");
        started = QDateTime::currentDateTime().addSecs(-1);
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QSettings::NativeFormat, QSettings::UserScope, u"ZELVO"_s, u"ZELVO IPTV Player"_s)
            .clear();
        std::fflush(stderr);
        int ends[2];
        QCOMPARE(pipe(ends), 0);
        savedStderr = dup(STDERR_FILENO);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
        teeReader = std::thread([from = ends[0], to = savedStderr, this] {
            char buffer[4096];
            for (ssize_t n; (n = read(from, buffer, sizeof buffer)) > 0;) {
                (void)!write(to, buffer, size_t(n)); // still shown where it would have gone
                const std::lock_guard lock(teeMutex);
                stderrBytes.append(buffer, n);
            }
            close(from);
        });
        previousHandler = qInstallMessageHandler(keepMessage);

        initialiseMediaLayer();
        const ZelvoCredentials c = credentials();
        const auto json = [](const QByteArray& body) {
            FakeProvider::Reply r;
            r.body = body;
            return r;
        };
        provider.on("", json(R"({"user_info":{"auth":1,"username":"roadviewer"}})"));
        provider.on("get_live_categories", json(R"([{"category_id":"1","category_name":"Sport"},)"
                                                R"({"category_id":"2","category_name":"Adult"}])"));
        provider.on("get_live_streams",
                    json(R"([{"stream_id":1,"name":"Sport Eins","tv_archive":1,)"
                         R"("epg_channel_id":"ch0.demo"},)"
                         R"({"stream_id":2,"name":"Sport Zwei","tv_archive":1,)"
                         R"("epg_channel_id":"ch1.demo"},)"
                         R"({"stream_id":3,"name":"Nachrichten"},)"
                         R"({"stream_id":4,"name":"Nacht TV","category_id":"2"}])"));
        provider.on("get_short_epg", json(recentProgramme().answer("TWF0Y2g=")));
        // The whole guide: the two sport channels, from yesterday to the day after tomorrow.
        GuideMaker::Options guide;
        guide.channels = 2;
        guide.from = QDateTime::currentSecsSinceEpoch() / 86400 * 86400 - 86400;
        guide.days = 4;
        FakeProvider::Reply guideReply = json(GuideMaker::gzip(GuideMaker::make(guide)));
        guideReply.contentEncoding = "gzip";
        provider.on("/xmltv.php", guideReply);
        provider.on("get_vod_categories", json(R"([{"category_id":"1","category_name":"Akcija"},)"
                                               R"({"category_id":"2","category_name":"Drama"}])"));
        provider.on("get_vod_streams",
                    json(R"([{"stream_id":5,"name":"Brzi film","container_extension":"mkv"},)"
                         R"({"stream_id":6,"name":"Demo film","container_extension":"mkv"}])"));
        provider.on("get_vod_streams?category_id=2",
                    json(R"([{"stream_id":6,"name":"Demo film","container_extension":"mkv"},)"
                         R"({"stream_id":7,"name":"Tiha drama","container_extension":"mkv"}])"));
        provider.on("get_vod_info",
                    json(R"({"info":{"subtitles":[{"url":")" + provider.baseUrl().toUtf8() +
                         R"(/subs/a.srt","label":"Hrvatski"}]}})"));
        provider.on("get_series_categories", json("[]"));
        provider.on("get_series", json(R"([{"series_id":9,"name":"Serija"}])"));
        provider.on("get_series_info",
                    json(R"({"episodes":{"1":[{"id":"91","title":"Pilot","episode_num":1,)"
                         R"("container_extension":"mkv"}],)"
                         R"("2":[{"id":"92","title":"Povratak","episode_num":1,)"
                         R"("container_extension":"mkv"}]}})"));

        FakeProvider::Reply channel = FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t");
        channel.liveSeconds = 4;
        // Catch-up of any programme: the short guide's, and the stored guide's once it is in.
        for (const QString& path :
             {c.liveStreamUri("1").path(), c.liveStreamUri("2").path(), u"/timeshift/*"_s})
            provider.on(path.toUtf8(), channel);
        const auto film = FakeProvider::file(TestMedia::embeddedSubtitleMkv(), "video/x-matroska");
        for (const QUrl& uri : {c.movieUri("6", "mkv"), c.seriesUri("92", "mkv")})
            provider.on(uri.path().toUtf8(), film);
        provider.on("/subs/a.srt", FakeProvider::file(TestMedia::providerSrt(), "text/plain"));

        startProgram();
    }
    void cleanupTestCase() {
        stop();
        if (previousHandler)
            qInstallMessageHandler(previousHandler);
        if (savedStderr >= 0) {
            std::fflush(stderr);
            dup2(savedStderr, STDERR_FILENO); // the pipe's last writer goes: the reader ends
            teeReader.join();
        }
    }
    void init() { failOnWarnings(); }

    void roadByMouse() {
        // Sign in, remembered.
        STEP(click(item("username")));
        type(user);
        STEP(click(item("password")));
        type(password);
        QVERIFY(item("remember")->property("checked").toBool());
        click(item("eye")); // shown once, as a user checks what was typed
        checkAccessibleNames(u"sign-in"_s);
        STEP(click(item("signIn")));
        QTRY_VERIFY(state<ShellScreenState>("shellState"));
        QTRY_VERIFY(settled());

        // Live TV: search, a favourite, the preview with its guide, full screen, catch-up.
        auto* live = state<LiveTvScreenState>("liveState");
        QTRY_COMPARE(item("channelList")->property("count").toInt(), 4);
        STEP(click(item("channelSearch")));
        type("sport");
        QTRY_COMPARE(item("channelList")->property("count").toInt(), 2);
        QTRY_VERIFY(item("channel1"));
        STEP(click(findShown(item("channel1"), u"heart"_s)));
        QTRY_COMPARE(live->favoriteCount(), 1);
        STEP(click(item("channel0")));
        QTRY_COMPARE(item("previewTitle")->property("text").toString(),
                     QStringLiteral("Sport Eins"));
        // The short guide's one programme, or the stored guide's once its renewal is in.
        QTRY_VERIFY(item("guide")->property("count").toInt() >= 1);
        QTRY_VERIFY_WITH_TIMEOUT(colourful(item("previewVideo")), 15000);
        checkAccessibleNames(u"live page"_s);

        STEP(click(item("fullScreen")));
        WAIT_FOR_PLAYER_PAGE();
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 15000);
        STEP(click(item("back")));
        WAIT_FOR_PLAYER_PAGE_CLOSED();
        QTRY_VERIFY_WITH_TIMEOUT(live->preview()->player()->playing(), 15000);

        QTRY_VERIFY(item("catchup") && item("catchup")->isVisible());
        STEP(click(item("catchup")));
        WAIT_FOR_PLAYER_PAGE();
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 15000);
        STEP(click(item("back")));
        WAIT_FOR_PLAYER_PAGE_CLOSED();

        // The guide: fetched (unless the shell's renewal came first), a day ahead and back, a
        // search, the programme before the current one played by catch-up.
        STEP(click(item("destination_guide")));
        auto* guide = state<GuideScreenState>("guideState");
        QVERIFY(guide);
        if (!guide->hasGuide() && !guide->refreshing())
            STEP(click(item("guideRefresh")));
        QTRY_VERIFY_WITH_TIMEOUT(guide->hasGuide() && !guide->refreshing(), 15000);
        QTRY_VERIFY(!guide->programmesAt(0).isEmpty());
        QVERIFY(QQuickTest::qWaitForPolish(window));
        QQuickItem* grid = item("guideGrid");
        const double today = grid->property("contentX").toDouble();
        QVERIFY(tabTo(u"guideDay"_s));
        key(Qt::Key_Down); // tomorrow, at this time of day
        QTRY_VERIFY2(qAbs(grid->property("contentX").toDouble() - today - 24 * 240) < 2,
                     qPrintable(QString::number(grid->property("contentX").toDouble() - today)));
        QTRY_VERIFY(!guide->programmesAt(0).isEmpty());
        STEP(click(item("guideNow")));
        QTRY_VERIFY(qAbs(grid->property("contentX").toDouble() - today) < 2);
        STEP(click(item("guideSearch")));
        type(u"kviz"_s);
        QTRY_VERIFY(!guide->searchResults().isEmpty());
        QTRY_VERIFY(item("result0") && item("result0")->isVisible());
        checkAccessibleNames(u"guide search"_s);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!item("result0") || !item("result0")->isVisible());
        // A programme in view on the second channel, by mouse: its details, closed again.
        // The leftmost wholly in view, which began before now; the boxes are made a few at a
        // time, so it is looked for until the row has it.
        QQuickItem* inView = nullptr;
        const auto leftmostInView = [&] {
            inView = nullptr;
            for (QQuickItem* cell : findShown(grid, u"guideRow1"_s)->childItems()) {
                const QRectF box =
                    cell->mapRectToItem(grid, QRectF(0, 0, cell->width(), cell->height()));
                if (cell->objectName().startsWith(u"programme") && cell->isVisible() &&
                    box.left() > 240 && box.right() < grid->width() &&
                    (!inView || cell->x() < inView->x()))
                    inView = cell;
            }
            return inView && inView->property("modelData").toMap().value(u"start"_s).toLongLong() <
                                 QDateTime::currentSecsSinceEpoch();
        };
        QTRY_VERIFY(leftmostInView());
        STEP(click(inView));
        QTRY_VERIFY(shownPopupItem("detailsClose"));
        QCOMPARE(guide->property("detailsTitle").toString(),
                 inView->property("modelData").toMap().value(u"title"_s).toString());
        STEP(click(shownPopupItem("detailsClose")));
        QTRY_VERIFY(!shownPopupItem("detailsClose"));
        // The programme before the current one, on the first channel (which keeps an archive).
        // Three half hours are served: the clock may pass one meanwhile, and the page's own clock
        // follows within half a minute.
        FakeProvider::Reply archived = FakeProvider::file(TestMedia::twoAudioTs(), "video/mp2t");
        archived.liveSeconds = 4;
        const qint64 slot = QDateTime::currentSecsSinceEpoch() / 1800 * 1800;
        for (const qint64 start : {slot - 3600, slot - 1800, slot})
            provider.on(credentials()
                            .catchupUri("1", 30,
                                        QDateTime::fromSecsSinceEpoch(start, Qt::UTC)
                                            .toString(u"yyyy-MM-dd:HH-mm"_s))
                            .path()
                            .toUtf8(),
                        archived);
        QVERIFY(tabTo(u"guideGrid"_s));
        key(Qt::Key_Left);
        key(Qt::Key_Return);
        QTRY_VERIFY(shownPopupItem("detailsCatchup"));
        checkAccessibleNames(u"guide details"_s);
        STEP(click(shownPopupItem("detailsCatchup")));
        QTRY_VERIFY(!shownPopupItem("detailsCatchup")); // the details' fade over
        WAIT_FOR_PLAYER_PAGE();
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 15000);
        STEP(click(item("back")));
        WAIT_FOR_PLAYER_PAGE_CLOSED();

        // Movies: a chip, a search, the film with the provider's subtitle line.
        STEP(click(item("destination_movies")));
        QTRY_VERIFY(item("chip1"));
        QVERIFY(QQuickTest::qWaitForPolish(window));
        STEP(click(item("chip1")));
        QTRY_COMPARE(item("grid")->property("count").toInt(), 2);
        STEP(click(item("search")));
        type("demo");
        QTRY_COMPARE(item("grid")->property("count").toInt(), 1);
        QTRY_VERIFY(item("card0") && item("card0")->isVisible());
        checkAccessibleNames(u"movies"_s);
        STEP(click(item("card0")));
        WAIT_FOR_PLAYER_PAGE();
        QCOMPARE(item("title")->property("text").toString(), QStringLiteral("Demo film"));
        // The clock is on until switched off: the local time, hours and minutes.
        QVERIFY(item("clock")->isVisible());
        const QString shown = item("clock")->property("text").toString();
        const QRegularExpressionMatch clock =
            QRegularExpression(u"^(\\d{1,2})[:.](\\d{2})( ?[AaPp][Mm])?$"_s).match(shown);
        QVERIFY2(clock.hasMatch(), qPrintable(shown));
        const int minute = clock.captured(2).toInt();
        const QTime now = QTime::currentTime();
        QVERIFY2(minute == now.minute() || minute == now.addSecs(-60).minute(), qPrintable(shown));
        QTRY_COMPARE_WITH_TIMEOUT(item("subtitleLine")->property("text").toString(),
                                  QStringLiteral("Provider line one"), 15000);
        QVERIFY(item("subtitleLine")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 15000);
        checkAccessibleNames(u"movie"_s);
        // Left part-seen, the film waits under "Continue watching" and starts where it was left.
        key(Qt::Key_Right); // ten seconds on
        auto* film = state<PlayerScreenState>("playerState");
        QTRY_VERIFY(film->player()->position() >= 10);
        const double leftAt = film->player()->position();
        STEP(click(item("back")));
        WAIT_FOR_PLAYER_PAGE_CLOSED();
        STEP(click(item("search")));
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_Backspace);
        QTRY_VERIFY(item("continue0") && item("continue0")->isVisible());
        QTRY_VERIFY(item("continue0")->property("progress").toDouble() > 0.4);
        QVERIFY(QQuickTest::qWaitForPolish(window)); // the row pushed the grid down
        STEP(click(item("continue0")));
        WAIT_FOR_PLAYER_PAGE();
        QTRY_VERIFY(item("resumedNotice") && item("resumedNotice")->isVisible());
        film = state<PlayerScreenState>("playerState");
        QTRY_VERIFY(film->player()->position() >= leftAt - 1);
        checkAccessibleNames(u"resumed movie"_s);
        STEP(click(item("back")));
        WAIT_FOR_PLAYER_PAGE_CLOSED();

        // Series: a series, its second season opened, an episode played.
        STEP(click(item("destination_series")));
        QTRY_VERIFY(item("card0") && item("card0")->isVisible());
        QVERIFY(QQuickTest::qWaitForPolish(window));
        STEP(click(item("card0")));
        QTRY_VERIFY(item("seriesTitle"));
        QTRY_VERIFY(settled());
        QTRY_VERIFY(item("season1"));
        STEP(click(findShown(item("season1"), u"seasonHeader"_s)));
        QTRY_VERIFY(findShown(item("season1"), u"episode0"_s));
        QVERIFY(QQuickTest::qWaitForPolish(window));
        checkAccessibleNames(u"series"_s);
        STEP(click(findShown(item("season1"), u"episode0"_s)));
        WAIT_FOR_PLAYER_PAGE();
        QCOMPARE(item("title")->property("text").toString(), QStringLiteral("Povratak"));
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 15000);
        STEP(click(item("back")));
        WAIT_FOR_PLAYER_PAGE_CLOSED();
        STEP(click(item("back")));
        QTRY_VERIFY(!item("seriesTitle"));
        QTRY_VERIFY(settled());

        // Settings: German, a switch, clearing, sign-out.
        STEP(click(item("destination_settings")));
        QTRY_VERIFY(item("languageBox") && item("languageBox")->isVisible());
        // A page the stack has just shown is laid out at the next polish; a click before lands
        // where the box is not yet.
        QVERIFY(QQuickTest::qWaitForPolish(window));
        STEP(click(item("languageBox")));
        QQuickItem* box = item("languageBox");
        QTRY_VERIFY(box->property("popup").value<QObject*>()->property("opened").toBool());
        QQuickItem* list =
            box->property("popup").value<QObject*>()->property("contentItem").value<QQuickItem*>();
        QVERIFY(list);
        QTRY_COMPARE(list->property("count").toInt(), 5);
        // The drop-down's rows are the list's items, not its QObject children.
        const auto entry = [list](const QString& name) -> QQuickItem* {
            QList<QQuickItem*> pending{list};
            while (!pending.isEmpty()) {
                QQuickItem* it = pending.takeLast();
                if (it->property("text").toString() == name && it->isVisible())
                    return it;
                pending.append(it->childItems());
            }
            return nullptr;
        };
        QTRY_VERIFY(entry(u"Deutsch"_s));
        QTest::qWait(300); // the drop-down's opening transition
        QQuickItem* german = entry(u"Deutsch"_s);
        STEP(click(german));
        QTRY_COMPARE(railLabel(u"movies"_s), QStringLiteral("Filme"));
        QCOMPARE(railLabel(u"settings"_s), QStringLiteral("Einstellungen"));
        QCOMPARE(item("settingsHeading")->property("text").toString(),
                 QStringLiteral("Einstellungen"));
        QCOMPARE(item("logout")->property("text").toString(), QStringLiteral("Abmelden"));
        QCOMPARE(item("accountRow")->property("detail").toString(),
                 QStringLiteral("ZELVO IPTV-Konto"));
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("Deutsch"));

        // Start with last channel: the next start signs in by itself and previews the channel
        // watched last, its row current in the list.
        STEP(scrollTo(item("lastChannelRow")));
        STEP(click(item("switch_lastChannel")));
        QTRY_VERIFY(state<SettingsScreenState>("settingsState")->lastChannel());
        STEP(click(item("destination_live")));
        QTRY_VERIFY(item("channel1") && item("channel1")->isVisible());
        STEP(click(item("channel1")));
        QTRY_VERIFY(live->preview()->channel());
        const QString watched = textForm(*live->preview()->channel(), "stream_id");
        STEP(startProgram());
        QTRY_VERIFY_WITH_TIMEOUT(state<ShellScreenState>("shellState"), 10000);
        QTRY_VERIFY(settled());
        live = state<LiveTvScreenState>("liveState");
        QTRY_VERIFY(live->preview()->channel());
        QCOMPARE(textForm(*live->preview()->channel(), "stream_id"), watched);
        QTRY_VERIFY_WITH_TIMEOUT(colourful(item("previewVideo")), 15000);
        QVERIFY(item("channelList")
                    ->property("currentItem")
                    .value<QQuickItem*>()
                    ->property("selected")
                    .toBool());
        // Off again: the keyboard road starts as a newcomer does.
        STEP(click(item("destination_settings")));
        QTRY_VERIFY(item("lastChannelRow") && item("lastChannelRow")->isVisible());
        STEP(scrollTo(item("lastChannelRow")));
        STEP(click(item("switch_lastChannel")));
        QTRY_VERIFY(!state<SettingsScreenState>("settingsState")->lastChannel());

        auto* settings = state<SettingsScreenState>("settingsState");
        QVERIFY(settings->clock());
        STEP(scrollTo(item("clockRow")));
        STEP(click(item("clockRow")));
        QVERIFY(!settings->clock());
        QTRY_VERIFY(!item("switch_clock")->property("checked").toBool());
        // The live page reads the same switches as the settings page shows.
        STEP(scrollTo(item("autoplayRow")));
        STEP(click(item("autoplayRow")));
        QTRY_VERIFY(!live->autoplay());

        STEP(scrollTo(item("clearCacheRow")));
        STEP(click(item("clearCacheRow")));
        QTRY_VERIFY(item("notice")->isVisible());
        QCOMPARE(settings->notice(), QStringLiteral("Local cache cleared"));
        QCOMPARE(railLabel(u"movies"_s), QStringLiteral("Filme")); // the language stayed
        QVERIFY(live->autoplay());                                 // cleared with the rest
        checkAccessibleNames(u"settings"_s);

        // Diagnostics: what a user pastes for support holds the stream played and no secret.
        STEP(scrollTo(item("diagnosticsRow")));
        STEP(click(item("diagnosticsRow")));
        QTRY_VERIFY(state<DiagnosticsScreenState>("diagnosticsState"));
        QTRY_VERIFY(settled());
        checkAccessibleNames(u"diagnostics"_s);
        STEP(click(item("copyReport")));
        const QString report = QGuiApplication::clipboard()->text();
        QVERIFY(report.contains(u"Address: "_s + provider.baseUrl()));
        QVERIFY(report.contains(u"Video codec: "_s));
        for (const QByteArray& form : passwordForms())
            QVERIFY(!report.contains(QString::fromUtf8(form)));
        STEP(click(item("back")));
        QTRY_VERIFY(!state<DiagnosticsScreenState>("diagnosticsState"));
        QTRY_VERIFY(settled());

        // A parental PIN: the adult category goes from the live page until the PIN is entered.
        STEP(scrollTo(item("parentalRow")));
        STEP(click(item("parentalRow")));
        QTRY_VERIFY(shownPopupItem("pinNew") && shownPopupItem("pinNew")->hasActiveFocus());
        type("2468");
        key(Qt::Key_Return); // on to the second field
        QTRY_VERIFY(shownPopupItem("pinAgain")->hasActiveFocus());
        type("2468");
        checkAccessibleNames(u"PIN dialog"_s);
        STEP(click(shownPopupItem("pinConfirm")));
        QTRY_COMPARE(item("parentalState")->property("text").toString(), QStringLiteral("On"));
        QTRY_VERIFY(!shownPopupItem("pinNew"));
        STEP(click(item("destination_live")));
        QTRY_VERIFY(item("showLocked") && item("showLocked")->isVisible());
        QTRY_COMPARE(live->categoryModel()->rowCount(), 1);
        QTRY_COMPARE(live->channels()->records.size(), size_t(3));
        QVERIFY(QQuickTest::qWaitForPolish(window));
        STEP(click(item("showLocked")));
        QTRY_VERIFY(shownPopupItem("pinOld") && shownPopupItem("pinOld")->hasActiveFocus());
        type("1111");
        key(Qt::Key_Return);
        QTRY_VERIFY(shownPopupItem("pinError") &&
                    shownPopupItem("pinError")->property("text").toString() == u"Wrong PIN."_s);
        key(Qt::Key_A, Qt::ControlModifier);
        type("2468");
        key(Qt::Key_Return);
        QTRY_COMPARE(live->categoryModel()->rowCount(), 2);
        QTRY_COMPARE(live->channels()->records.size(), size_t(4));
        QVERIFY(!item("showLocked")->isVisible());
        QTRY_VERIFY(!shownPopupItem("pinOld")); // closed, its fade over
        // Removed again, through the row's menu, for the keyboard road.
        STEP(click(item("destination_settings")));
        QTRY_VERIFY(item("parentalRow") && item("parentalRow")->isVisible());
        QVERIFY(QQuickTest::qWaitForPolish(window));
        STEP(scrollTo(item("parentalRow")));
        STEP(click(item("parentalRow")));
        QTRY_VERIFY(shownPopupItem("removePin") && shownPopupItem("removePin")->isVisible());
        QTest::qWait(300); // the menu's opening transition
        STEP(click(shownPopupItem("removePin")));
        QTRY_VERIFY(shownPopupItem("pinOld") && shownPopupItem("pinOld")->hasActiveFocus());
        type("2468");
        key(Qt::Key_Return);
        QTRY_COMPARE(item("parentalState")->property("text").toString(), QStringLiteral("Off"));

        STEP(scrollTo(item("logout")));
        STEP(click(item("logout")));
        QTRY_VERIFY(state<LoginScreenState>("loginState"));
        QTRY_VERIFY(!state<ShellScreenState>("shellState"));
        QTRY_VERIFY(settled());
        QCOMPARE(
            ::findItem(window->contentItem(), QStringLiteral("stack"))->property("depth").toInt(),
            1);
        QCOMPARE(item("username")->property("text").toString(), QString());
        QCOMPARE(item("password")->property("text").toString(), QString());
        key(Qt::Key_Escape);
        key(Qt::Key_Back);
        QTest::qWait(300);
        QVERIFY(state<LoginScreenState>("loginState")); // nothing to go back to
        QCOMPARE(
            ::findItem(window->contentItem(), QStringLiteral("stack"))->property("depth").toInt(),
            1);
    }

    // Started again: nothing remembered, the language German; then the whole road with the
    // keyboard alone.
    void roadByKeyboard() {
        stop();
        STEP(startProgram());
        auto* login = state<LoginScreenState>("loginState");
        QTest::qWait(300); // the remembered credentials, had there been any, are read by now
        QCOMPARE(login->usernameInput(), QString());
        QCOMPARE(login->passwordInput(), QString());

        // Sign in.
        QTRY_VERIFY(item("username")->hasActiveFocus());
        type(user);
        QVERIFY(tabTo(u"password"_s));
        type(password);
        QVERIFY(tabTo(u"remember"_s));
        QVERIFY(item("remember")->property("checked").toBool());
        QVERIFY(tabTo(u"signIn"_s));
        key(Qt::Key_Return);
        QTRY_VERIFY(state<ShellScreenState>("shellState"));
        QTRY_VERIFY(settled());
        QTRY_COMPARE(railLabel(u"movies"_s), QStringLiteral("Filme")); // German, as stored
        // The full guide, cleared with the local cache, is renewed a little after the sign-in.
        QTRY_VERIFY_WITH_TIMEOUT(GuideKeeper::shared().store()->writtenAt().isValid(), 30000);

        // Live TV.
        auto* live = state<LiveTvScreenState>("liveState");
        QTRY_COMPARE(item("channelList")->property("count").toInt(), 4);
        QCOMPARE(live->favoriteCount(), 0); // cleared with the local cache
        QVERIFY(tabTo(u"channelSearch"_s));
        type("zwei");
        QTRY_COMPARE(item("channelList")->property("count").toInt(), 1);
        QVERIFY(tabTo(u"channelList"_s));
        key(Qt::Key_Menu);
        QObject* menu = window->findChild<QObject*>(u"channelMenu"_s);
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Return); // "Add to favorites"
        QTRY_COMPARE(live->favoriteCount(), 1);
        QTRY_VERIFY(item("channelList")->hasActiveFocus() || tabTo(u"channelList"_s));
        key(Qt::Key_Return);
        QTRY_COMPARE(item("previewTitle")->property("text").toString(),
                     QStringLiteral("Sport Zwei"));
        // Sport Zwei is "ch1.demo" of the stored guide: its list is that guide's, at the
        // programme on now (programmes of 30 minutes from midnight UTC).
        const auto storedOnNow = [] {
            return GuideMaker::title(1, QDateTime::currentSecsSinceEpoch() % 86400 / 1800);
        };
        const auto shownOnNow = [live] {
            const RecordListModel* rows = live->preview()->guideModel();
            return rows
                ->data(rows->index(live->preview()->guideNowRow()), rows->roleNames().key("title"))
                .toString();
        };
        QTRY_COMPARE(shownOnNow(), storedOnNow());
        QCOMPARE(item("guide")->property("currentIndex").toInt(), live->preview()->guideNowRow());
        QTRY_VERIFY_WITH_TIMEOUT(colourful(item("previewVideo")), 15000);

        QVERIFY(tabTo(u"fullScreen"_s));
        key(Qt::Key_Space); // a button takes Space; Return belongs to lists and fields
        WAIT_FOR_PLAYER_PAGE();
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 15000);
        key(Qt::Key_Escape);
        WAIT_FOR_PLAYER_PAGE_CLOSED();

        QTRY_COMPARE(shownOnNow(), storedOnNow()); // read again with the preview
        QVERIFY(tabTo(u"guide"_s));
        key(Qt::Key_Return); // the catch-up of the programme on now: it starts over
        WAIT_FOR_PLAYER_PAGE();
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 15000);
        key(Qt::Key_Escape);
        WAIT_FOR_PLAYER_PAGE_CLOSED();

        // Put in a new group from its menu: the group follows Favorites and shows the channel.
        QVERIFY(tabTo(u"channelList"_s));
        key(Qt::Key_Menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Down);
        key(Qt::Key_Return); // "Add to group…"
        QObject* groupDialog = window->findChild<QObject*>(u"groupDialog"_s);
        QVERIFY(groupDialog);
        QTRY_VERIFY(groupDialog->property("opened").toBool());
        QTRY_VERIFY(shownPopupItem("newGroupName") &&
                    shownPopupItem("newGroupName")->hasActiveFocus()); // no group yet
        type("Abends");
        key(Qt::Key_Return);
        QTRY_VERIFY(!groupDialog->property("visible").toBool());
        QTRY_VERIFY(item("channelList")->hasActiveFocus());
        QTRY_VERIFY(item("group0"));
        QCOMPARE(item("group0")->property("label").toString(), u"Abends"_s);
        QVERIFY(tabTo(u"group0"_s));
        key(Qt::Key_Return);
        QTRY_COMPARE(live->shownGroup(), u"Abends"_s);
        QTRY_COMPARE(item("channelList")->property("count").toInt(), 1);

        // Hidden from its menu, the channel leaves the list (the settings page shows it again).
        QVERIFY(tabTo(u"channelList"_s));
        key(Qt::Key_Menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        for (int i = 0; i < 5; ++i)
            key(Qt::Key_Down);
        key(Qt::Key_Return); // "Hide channel", past "Remove from group" (a group is shown)
        QTRY_COMPARE(item("channelList")->property("count").toInt(), 0);

        // The second category moved up from its menu: first now, and still with the keyboard.
        const QString second = live->categoryModel()
                                   ->data(live->categoryModel()->index(1),
                                          live->categoryModel()->roleNames().key("name"))
                                   .toString();
        QVERIFY(tabTo(u"category1"_s));
        key(Qt::Key_Menu);
        QObject* categoryMenu = window->findChild<QObject*>(u"categoryMenu"_s);
        QVERIFY(categoryMenu);
        QTRY_VERIFY(categoryMenu->property("opened").toBool());
        key(Qt::Key_Down);
        key(Qt::Key_Return); // "Move up"
        QTRY_COMPARE(live->categoryModel()->data(live->categoryModel()->index(0),
                                                 live->categoryModel()->roleNames().key("name")),
                     QVariant(second));
        QTRY_VERIFY(item("category0")->hasActiveFocus());

        // The channels sorted by name from the sort button's menu.
        QVERIFY(tabTo(u"sortChannels"_s));
        key(Qt::Key_Return);
        QObject* sortMenu = window->findChild<QObject*>(u"sortMenu"_s);
        QVERIFY(sortMenu);
        QTRY_VERIFY(sortMenu->property("opened").toBool());
        for (int i = 0; i < 3; ++i)
            key(Qt::Key_Down); // past the provider's order and the number
        key(Qt::Key_Return);   // "By name"
        QTRY_COMPARE(live->channelSort(), u"name"_s);

        // Movies.
        QVERIFY(tabTo(u"destination_movies"_s));
        key(Qt::Key_Return);
        QTRY_VERIFY(item("chip1"));
        QVERIFY(tabTo(u"chip1"_s));
        key(Qt::Key_Return);
        QTRY_COMPARE(item("grid")->property("count").toInt(), 2);
        QVERIFY(tabTo(u"search"_s));
        type("demo");
        QTRY_COMPARE(item("grid")->property("count").toInt(), 1);
        QVERIFY(tabTo(u"grid"_s));
        key(Qt::Key_Return);
        WAIT_FOR_PLAYER_PAGE();
        QTRY_COMPARE_WITH_TIMEOUT(item("subtitleLine")->property("text").toString(),
                                  QStringLiteral("Provider line one"), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 15000);
        // The track menus open with Return as with Space, and Escape closes only the menu.
        QVERIFY(tabTo(u"subtitleButton"_s));
        key(Qt::Key_Return);
        QObject* subtitleMenu = stackTop()->findChild<QObject*>(u"subtitleMenu"_s);
        QVERIFY(subtitleMenu);
        QTRY_VERIFY(subtitleMenu->property("opened").toBool());
        // Made from the player's lists as it opened: "off" first, the provider's file among them.
        QTRY_VERIFY(subtitleMenu->property("count").toInt() >= 2);
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(subtitleMenu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                                  Q_ARG(int, 0));
        QVERIFY(entry);
        QCOMPARE(entry->property("text").toString(), QStringLiteral("Subtitles off"));
        key(Qt::Key_Escape);
        QTRY_VERIFY(!subtitleMenu->property("opened").toBool());
        QVERIFY(stackTop()->findChild<QObject*>(u"subtitleMenu"_s));
        QVERIFY(tabTo(u"back"_s));
        key(Qt::Key_Space);
        WAIT_FOR_PLAYER_PAGE_CLOSED();

        // A movie category hidden from its chip's menu leaves the chips.
        auto* movies = state<CatalogScreenState>("movieCatalogState");
        QVERIFY(movies);
        const int movieChips = movies->categoryModel()->rowCount();
        QVERIFY(tabTo(u"chip0"_s));
        key(Qt::Key_Menu);
        QObject* chipMenu = movies->parent()->findChild<QObject*>(u"categoryMenu"_s);
        QVERIFY(chipMenu);
        QTRY_VERIFY(chipMenu->property("opened").toBool());
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Return); // "Hide category", past "Move right" ("Move left" is not for the
                             // first)
        QTRY_COMPARE(movies->categoryModel()->rowCount(), movieChips - 1);
        QTRY_VERIFY(item("chipAll")->hasActiveFocus());

        // Series: the second season opened, its episode played.
        QVERIFY(tabTo(u"destination_series"_s));
        key(Qt::Key_Return);
        QTRY_VERIFY(item("card0") && item("card0")->isVisible());
        QVERIFY(tabTo(u"grid"_s));
        key(Qt::Key_Return);
        QTRY_VERIFY(item("seriesTitle"));
        QTRY_VERIFY(settled());
        QTRY_VERIFY(item("season1"));
        QVERIFY(tabTo(u"seasons"_s));
        // Down walks the open first season's episode, then the second season's header.
        for (int i = 0; i < 2 && !findShown(item("season1"), u"seasonHeader"_s)->hasActiveFocus();
             ++i)
            key(Qt::Key_Down);
        QTRY_VERIFY(findShown(item("season1"), u"seasonHeader"_s)->hasActiveFocus());
        key(Qt::Key_Return);
        QTRY_VERIFY(findShown(item("season1"), u"episode0"_s));
        key(Qt::Key_Down);
        key(Qt::Key_Return);
        WAIT_FOR_PLAYER_PAGE();
        QCOMPARE(item("title")->property("text").toString(), QStringLiteral("Povratak"));
        QTRY_VERIFY_WITH_TIMEOUT(pictureShown(), 15000);
        key(Qt::Key_Escape);
        WAIT_FOR_PLAYER_PAGE_CLOSED();
        QVERIFY(tabTo(u"back"_s));
        key(Qt::Key_Space);
        QTRY_VERIFY(!item("seriesTitle"));
        QTRY_VERIFY(settled());

        // Settings: English again, a switch, clearing, sign-out.
        QVERIFY(tabTo(u"destination_settings"_s));
        key(Qt::Key_Return);
        QVERIFY(tabTo(u"languageBox"_s));
        key(Qt::Key_Space);
        QQuickItem* box = item("languageBox");
        QTRY_VERIFY(box->property("popup").value<QObject*>()->property("opened").toBool());
        for (int i = 0; i < 5; ++i)
            key(Qt::Key_Up); // to the first entry, English
        key(Qt::Key_Return);
        QTRY_COMPARE(railLabel(u"movies"_s), QStringLiteral("Movies"));
        QCOMPARE(box->property("currentText").toString(), QStringLiteral("English"));

        auto* settings = state<SettingsScreenState>("settingsState");
        QVERIFY(tabTo(u"hardwareRow"_s));
        key(Qt::Key_Space);
        QVERIFY(!settings->hardware());
        QVERIFY(tabTo(u"hiddenRow"_s));
        QTRY_COMPARE(item("hiddenRow")->property("detail").toString(), QStringLiteral("2 hidden"));
        key(Qt::Key_Return);
        QObject* hiddenDialog = window->findChild<QObject*>(u"hiddenDialog"_s);
        QVERIFY(hiddenDialog);
        QTRY_VERIFY(hiddenDialog->property("opened").toBool());
        auto* hiddenList = hiddenDialog->findChild<QQuickItem*>(u"hiddenList"_s);
        QVERIFY(hiddenList);
        QTRY_VERIFY(hiddenList->hasActiveFocus());
        checkAccessibleNames(u"hidden categories and channels"_s);
        key(Qt::Key_Return); // "Show" on the movie category, listed first
        QTRY_COMPARE(settings->hidden().size(), 1);
        key(Qt::Key_Return); // and on the channel
        QTRY_COMPARE(settings->hidden().size(), 0);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!hiddenDialog->property("opened").toBool());
        QTRY_VERIFY(item("hiddenRow")->hasActiveFocus());
        QVERIFY(tabTo(u"clearCacheRow"_s));
        key(Qt::Key_Return);
        QTRY_COMPARE(settings->notice(), QStringLiteral("Local cache cleared"));
        QVERIFY(tabTo(u"logout"_s));
        key(Qt::Key_Return);
        QTRY_VERIFY(state<LoginScreenState>("loginState"));
        QTRY_VERIFY(settled());
        QCOMPARE(item("username")->property("text").toString(), QString());
        QCOMPARE(item("password")->property("text").toString(), QString());
    }

    // On every page walked above, a screen reader could name every control.
    void everyControlHadAName() {
        QVERIFY2(unnamedControls.isEmpty(), qPrintable(unnamedControls.join(u", "_s)));
    }

    // Nothing the program printed or wrote, and no accessible name, holds the password.
    void thePasswordLeftNoTrace() {
        QVERIFY2(accessibleLeaks.isEmpty(), qPrintable(accessibleLeaks.join(u", "_s)));
        for (const QString& message : std::as_const(messages))
            QVERIFY2(!message.contains(password), "a message holds the password");
        std::fflush(stderr);
        QTest::qWait(100);
        {
            const std::lock_guard lock(teeMutex);
            for (const QByteArray& form : passwordForms())
                QVERIFY2(!stderrBytes.contains(form), "the standard error holds the password");
        }
        QVERIFY(ownTemp().isValid());
        QCOMPARE(QDir::tempPath(), ownTemp().path());
        QStringList roots{QDir::homePath(), QDir::tempPath()};
        QStringList searched;
        for (const QString& root : roots) {
            QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                const QFileInfo info(path);
                // The keyring's own encrypted file holds it by design; the test media are ours.
                if (path.contains(u"/keyrings/") || info.lastModified() < started ||
                    !info.isReadable() || info.size() > 64 * 1024 * 1024)
                    continue;
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                const QByteArray bytes = file.readAll();
                for (const QByteArray& form : passwordForms())
                    QVERIFY2(!bytes.contains(form), qPrintable(path + u" holds the password"_s));
                searched.append(path);
            }
        }
        // The preference file was among them.
        QVERIFY(std::any_of(searched.cbegin(), searched.cend(), [](const QString& p) {
            return p.endsWith(u".conf"_s) || p.endsWith(u".ini"_s);
        }));
    }
};

QTEST_MAIN(TestRoad)
#include "tst_road.moc"
