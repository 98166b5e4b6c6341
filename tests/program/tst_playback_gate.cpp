#include "await.h"
#include "media_layer.h"
#include "media_player.h"
#include "navigator.h"
#include "playback_gate.h"
#include "test_media.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// The window's stack view as far as the navigator sees it: pushed pages by token, a pop closes
// the top one.
struct Stack {
    explicit Stack(Navigator* navigator) {
        QObject::connect(navigator, &Navigator::pushRequested, navigator,
                         [this](int token) { tokens.append(token); });
        QObject::connect(navigator, &Navigator::popRequested, navigator, [this, navigator] {
            if (!tokens.isEmpty())
                navigator->pageClosed(tokens.takeLast());
        });
    }
    QList<int> tokens;
};

// Lets every call already queued run.
void flushQueued() {
    bool flushed = false;
    QMetaObject::invokeMethod(
        qApp, [&flushed] { flushed = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(flushed);
}

} // namespace

// The playback gate over a navigator with no window: what it asks of the stack view, and when.
class TestPlaybackGate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initialiseMediaLayer(); }

    // Back waits (up to 2 s) for the page's stream to close. Back again meanwhile closes the
    // page at once, and full screen opens another: the first back, once its wait ends, must not
    // close the new page.
    void aLateBackClosesOnlyItsOwnPage() {
        Navigator navigator;
        Stack stack(&navigator);
        MediaPlayerOptions options;
        options.audioOutput = "null";
        options.extra.insert("vo", "null");
        MediaPlayer player(options);
        // The stop queues behind an open that waits for a picture surface: a slow stop.
        player.holdOpensForVideo();
        auto opening = player.open(TestMedia::twoAudioTs());

        PlaybackGate* gate = PlaybackGate::of(&navigator);
        QCOMPARE(PlaybackGate::of(&navigator), gate); // one per stack
        auto first = gate->play({}, navigator.stackGeneration());
        QCOMPARE(stack.tokens.size(), 1);
        gate->setForegroundPlayer(&player);
        QSignalSpy stopped(gate, &PlaybackGate::foregroundStopped);
        gate->back(); // waits for the stop
        QCOMPARE(stack.tokens.size(), 1);
        gate->back(); // closes the page at once
        QVERIFY(stack.tokens.isEmpty());
        await(std::move(first));

        auto second = gate->play({}, navigator.stackGeneration());
        QCOMPARE(stack.tokens.size(), 1);
        player.releaseOpens(false);
        QVERIFY(stopped.wait());
        flushQueued();
        QCOMPARE(stack.tokens.size(), 1); // the second page stays
        gate->back();
        await(std::move(second));
    }
};

QTEST_MAIN(TestPlaybackGate)
#include "tst_playback_gate.moc"
