#include "app.h"
#include "fake_provider.h"
#include "login_screen.h"
#include "quick_items.h"
#include "shell_screen.h"

#include <QDebug>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(ZelvoPlugin)

// The real window with the Material style, offscreen, driven by keyboard and mouse. Any QML
// warning fails the test.
class TestAppView : public QObject {
    Q_OBJECT
    FakeProvider provider;
    std::unique_ptr<ZelvoApp> app;
    QQuickWindow* window = nullptr;

    template <typename T> T* find(const char* name) {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QQuickItem* item(const char* name) {
        return findItem(window->contentItem(), QString::fromLatin1(name));
    }
    void click(QQuickItem* target) {
        QVERIFY(target);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
    }
    void type(const QString& text) {
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        provider.on("", [] {
            FakeProvider::Reply r;
            r.body = R"({"user_info":{"auth":1,"username":"demo"}})";
            return r;
        }());
        app = std::make_unique<ZelvoApp>();
        QVERIFY(app->show());
        window = qobject_cast<QQuickWindow*>(app->engine().rootObjects().value(0));
        QVERIFY(window);
        QCOMPARE(window->title(), u"ZELVO IPTV Player");
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }

    void signInByKeyboard() {
        QTRY_VERIFY(find<LoginScreenState>("loginState"));
        auto* state = find<LoginScreenState>("loginState");
        state->setServer(provider.baseUrl());
        state->setRemember(false);

        // Empty fields: the error line shows, nothing is sent.
        click(item("signIn"));
        QTRY_VERIFY(item("error")->isVisible());
        QCOMPARE(item("error")->property("text").toString(), u"Unesi username i password.");
        QVERIFY(provider.requests().isEmpty());

        click(item("username"));
        QTRY_VERIFY(item("username")->hasActiveFocus());
        type("demo");
        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(item("password")->hasActiveFocus());
        type("secret");
        QCOMPARE(state->usernameInput(), u"demo");
        QCOMPARE(state->passwordInput(), u"secret");
        QCOMPARE(item("password")->property("displayText").toString(), QString(6, u'•'));
        click(item("eye"));
        QTRY_COMPARE(item("password")->property("displayText").toString(), u"secret");

        QTest::keyClick(window, Qt::Key_Return);
        QTRY_VERIFY(find<ShellScreenState>("shellState"));
        QCOMPARE(provider.requests().last().query, "username=demo&password=secret");
        QTRY_VERIFY(!find<LoginScreenState>("loginState")); // the sign-in page is gone
    }

    void railFollowsTheWindowWidth() {
        QVERIFY(item("rail"));
        QVERIFY(item("destination0"));
        window->resize(1050, 700);
        QTRY_COMPARE(item("rail")->width(), 232.0);
        QVERIFY(item("destination0")->property("extended").toBool());
        window->resize(1049, 700);
        QTRY_COMPARE(item("rail")->width(), 88.0);
        QVERIFY(!item("destination0")->property("extended").toBool());
    }

    void destinationsAndLanguage() {
        auto* shell = find<ShellScreenState>("shellState");
        QCOMPARE(item("destination1")->property("label").toString(), u"Movies");
        click(item("destination2"));
        QTRY_COMPARE(shell->selectedIndex(), 2);
        QCOMPARE(item("pages")->property("currentIndex").toInt(), 2);
        shell->onLanguageChanged("de");
        QTRY_COMPARE(item("destination1")->property("label").toString(), u"Filme");
        QCOMPARE(item("destination3")->property("label").toString(), u"Einstellungen");
    }

    void cleanupTestCase() { app.reset(); }
};

QTEST_MAIN(TestAppView)
#include "tst_app_view.moc"
