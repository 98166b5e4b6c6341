#include "window_harness.h"

#include "live_tv_screen.h"
#include "login_screen.h"

#include <QAccessible>
#include <QPointer>
#include <QtQuickTest/quicktest.h>

void WindowHarness::start(const QString& server) {
    stop();
    app = std::make_unique<ZelvoApp>();
    QVERIFY(app->show());
    window = qobject_cast<QQuickWindow*>(app->engine().rootObjects().value(0));
    QVERIFY(window);
    if (!server.isEmpty()) {
        auto* login = state<LoginScreenState>("loginState");
        QVERIFY(login);
        login->setServer(server);
    }
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void WindowHarness::stop() {
    window = nullptr;
    app.reset();
}

QQuickItem* WindowHarness::item(const QString& name) const {
    return findItem(window->contentItem(), name);
}

LiveTvScreenState* WindowHarness::live() const {
    return state<LiveTvScreenState>("liveState");
}

bool WindowHarness::settled() const {
    return !item(QStringLiteral("stack"))->property("busy").toBool();
}

QString WindowHarness::spokenName(QQuickItem* target) {
    if (!target)
        return {};
    // As when a screen reader runs: the controls make their accessible parts only then.
    QAccessible::setActive(true);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(target);
    return spoken ? spoken->text(QAccessible::Name) : QString();
}

void WindowHarness::click(QQuickItem* target) {
    QVERIFY(target);
    // An item's place is known once the window's layouts have run (a page shown a moment ago, a
    // list that just changed): a click before lands where the item is not yet, or no longer.
    // Laying out may drop the item itself, a list's row.
    const QPointer<QQuickItem> alive(target);
    QVERIFY(QQuickTest::qWaitForPolish(window));
    QVERIFY2(alive, "the item went as the window was laid out");
    QVERIFY2(target->isVisible(), qPrintable(target->objectName() + QStringLiteral(" is hidden")));
    const QPoint centre =
        target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    // The pointer comes from somewhere, as a user's does: hover first, then the press.
    QTest::mouseMove(window, centre);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
}

void WindowHarness::type(const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

void WindowHarness::key(Qt::Key k, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(window, k, modifiers);
}

void WindowHarness::signIn(const QString& server, const QString& user, const QString& password) {
    QTRY_VERIFY(state<LoginScreenState>("loginState"));
    auto* login = state<LoginScreenState>("loginState");
    login->setServer(server);
    login->setRemember(false);
    login->setUsernameInput(user);
    login->setPasswordInput(password);
    login->_login();
    QTRY_VERIFY(live());
    // A list of 100k channels takes a while under the sanitizers.
    QTRY_VERIFY_WITH_TIMEOUT(!live()->loading(), 60000);
    QTRY_VERIFY(settled());
}
