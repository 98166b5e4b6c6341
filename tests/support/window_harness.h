#pragma once

#include "app.h"
#include "quick_items.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <memory>

class LiveTvScreenState;

// A step done by a helper that checks: the test ends at the first step that failed, instead of
// going on with what that step did not make.
#define STEP(call)                                                                                 \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

// The whole program in its real window, worked as a user works it. A window test derives from it
// beside QObject (`class TestX : public QObject, WindowHarness`), so the window and these helpers
// read as the test's own. Helpers that check fail the test and return; wrap a call in STEP where
// the rest of the test cannot go on without it.
class WindowHarness {
protected:
    std::unique_ptr<ZelvoApp> app;
    QQuickWindow* window = nullptr;

    // Starts the program (ending one started before) and waits until its window is exposed.
    // `server`: the sign-in page's, in place of the build's provider, set before the event loop
    // runs (a remembered account may sign in by itself as soon as it is read).
    void start(const QString& server = {});
    void stop();

    // The first item of that objectName anywhere in the window, popups included.
    QQuickItem* item(const QString& name) const;
    // A page's state object (or any object of the window) by objectName.
    template <typename T> T* state(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    LiveTvScreenState* live() const;
    // The page stack stands still: it takes no input while a page slides in or out.
    bool settled() const;

    // What a screen reader says for the item: its accessible name.
    static QString spokenName(QQuickItem* target);

    // Moves the mouse to the item's centre and clicks there, once the window is laid out.
    void click(QQuickItem* target);
    // Types text key by key into whatever has the focus (Latin-1 only).
    void type(const QString& text);
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {});

    // Signs in on the sign-in page with the provider at `server`, not remembered, and waits for
    // the shell: the live page's first lists in and the stack standing still.
    void signIn(const QString& server, const QString& user = QStringLiteral("u"),
                const QString& password = QStringLiteral("p"));
};
