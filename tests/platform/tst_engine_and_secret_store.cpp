#include <QProcess>
#include <QTest>

// Debian's build of the playback engine pulls in a library that sets up libgcrypt when it is
// loaded, and the secret store sets up the same library on its first calls. Set up from two
// threads at once, it aborts the process ("called in non-operational state"), one start in a
// few. The race needs fresh processes: each repeat is one.
class TestEngineAndSecretStore : public QObject {
    Q_OBJECT
private slots:
    void theEngineLoadsBesideTheSecretStoresFirstCalls() {
        constexpr int starts = 200;
        for (int i = 0; i < starts; ++i) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QStringLiteral(ZELVO_ENGINE_AND_SECRET_STORE), {});
            QVERIFY(child.waitForFinished(30000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     qPrintable(QStringLiteral("start %1 of %2 ended with %3 (%4)")
                                    .arg(i + 1)
                                    .arg(starts)
                                    .arg(child.exitCode())
                                    .arg(child.exitStatus() == QProcess::CrashExit
                                             ? QStringLiteral("crashed")
                                             : QStringLiteral("exited"))));
        }
    }

    // A worker still waiting at the end does not hold the process: ending it once took for ever
    // (the wait's condition variable was destroyed under the worker).
    void theProcessEndsWhileTheLoadWaits() {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(ZELVO_ENGINE_AND_SECRET_STORE),
                    {QStringLiteral("--end-during-a-call")});
        const bool ended = child.waitForFinished(15000);
        if (!ended)
            child.kill();
        QVERIFY(ended);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestEngineAndSecretStore)
#include "tst_engine_and_secret_store.moc"
