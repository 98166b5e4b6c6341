#include "await.h"
#include "navigator.h"
#include "signal_wait.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {
class Pinger : public QObject {
    Q_OBJECT
signals:
    void ping(int value);
};

QCoro::Task<std::optional<int>> nextPing(Pinger* pinger, std::chrono::milliseconds limit) {
    const auto got = co_await nextEmission(pinger, &Pinger::ping, limit);
    if (!got)
        co_return std::nullopt;
    co_return std::get<0>(*got);
}

// Lets every queued call and due timer run.
void settle() {
    for (int i = 0; i < 5; ++i)
        QTest::qWait(20);
}
} // namespace

// The waits every operation of the player and the page stack rests on.
class TestSignalWait : public QObject {
    Q_OBJECT

private slots:
    // A second emission in the same turn of the event loop arrives after the wait has ended:
    // it must not resume the finished coroutine, nor feed the next wait.
    void aLateEmissionReachesNoEndedWait() {
        Pinger pinger;
        auto first = nextPing(&pinger, -1ms);
        emit pinger.ping(1);
        emit pinger.ping(2);
        QCOMPARE(await(std::move(first)), std::optional<int>(1));
        settle();

        auto second = nextPing(&pinger, -1ms);
        settle();
        emit pinger.ping(3);
        QCOMPARE(await(std::move(second)), std::optional<int>(3));
    }

    void aLimitEndsTheWaitOnce() {
        Pinger pinger;
        QCOMPARE(await(nextPing(&pinger, 10ms)), std::optional<int>());

        // The emission and the time limit due in the same turn: one of them ends the wait,
        // the other finds it ended.
        auto racing = nextPing(&pinger, 0ms);
        QTest::qSleep(5);
        emit pinger.ping(4);
        const std::optional<int> result = await(std::move(racing));
        QVERIFY(!result || *result == 4);
        settle();
    }

    void aDestroyedWaitIsNeverResumed() {
        Pinger pinger;
        {
            auto abandoned = nextPing(&pinger, 10ms);
            emit pinger.ping(5);
        } // the coroutine is destroyed while it waits; its call and its limit are still due
        settle();
        QVERIFY(true); // reaching here without touching the destroyed frame
    }

    void aGoneSenderEndsTheWaitAtOnce() {
        QCOMPARE(await(nextPing(nullptr, -1ms)), std::optional<int>());
    }

    // Clearing the stack closes several pushed pages at once: every push ends.
    void pagesClosedTogetherEndEveryPush() {
        Navigator navigator;
        QList<int> tokens;
        connect(&navigator, &Navigator::pushRequested, this,
                [&tokens](int token) { tokens << token; });
        auto lower = navigator.push(QStringLiteral("PlayerScreen"), {});
        auto upper = navigator.push(QStringLiteral("PlayerScreen"), {});
        QCOMPARE(tokens.size(), 2);
        navigator.pageClosed(tokens[1]);
        navigator.pageClosed(tokens[0]);
        await(std::move(upper));
        await(std::move(lower));

        // A page that cannot be shown is closed while it is being asked for, before the push
        // waits: the push ends all the same.
        connect(&navigator, &Navigator::pushRequested, &navigator,
                [&navigator](int token) { navigator.pageClosed(token); });
        await(navigator.push(QStringLiteral("Missing"), {}));
    }
};

QTEST_GUILESS_MAIN(TestSignalWait)
#include "tst_signal_wait.moc"
