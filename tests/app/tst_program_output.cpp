#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The program as a user starts it prints nothing, even where the toolkit has something to say
// (here: no runtime folder is set, which Qt would warn about).
class TestProgramOutput : public QObject {
    Q_OBJECT
private slots:
    void printsNothing() {
        QTemporaryDir home;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath("cache"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ZELVO_PROGRAM), {});
        QVERIFY(program.waitForStarted());
        QVERIFY(!program.waitForFinished(4000)); // still running: its window is up
        program.kill();
        program.waitForFinished();
        QCOMPARE(program.readAllStandardError(), QByteArray());
        QCOMPARE(program.readAllStandardOutput(), QByteArray());
    }

    // A second start (a double click on the icon while the program runs) opens no second
    // window, and so cannot play a second stream on the account: it hands over and ends. A
    // crash leaves the first start's traces behind; the next start runs all the same.
    void aSecondStartLeavesOneWindow() {
        QTemporaryDir home;
        QDir(home.path()).mkdir(QStringLiteral("run"));
        QFile(home.filePath("run"))
            .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath("run"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath("config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath("cache"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                           QStringLiteral("xcb")); // real windows
        const auto start = [&](QProcess& program) {
            program.setProcessEnvironment(environment);
            program.start(QStringLiteral(ZELVO_PROGRAM), {});
            QVERIFY(program.waitForStarted());
        };

        QProcess first;
        start(first);
        QTRY_COMPARE_WITH_TIMEOUT(windows(), 1, 30000);
        QProcess second;
        start(second);
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardError(), QByteArray());
        QCOMPARE(windows(), 1);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill(); // as a crash ends it
        QVERIFY(first.waitForFinished());
        QTRY_COMPARE(windows(), 0);
        QProcess next;
        start(next);
        QTRY_COMPARE_WITH_TIMEOUT(windows(), 1, 30000);
        QCOMPARE(next.state(), QProcess::Running);
        next.kill();
        next.waitForFinished();
    }

private:
    // The program's windows on the display, as the window system lists them: those with a class
    // (the toolkit adds a nameless-class helper window of the same title).
    // While a program starts, the toolkit makes and drops windows: a walk of the tree may end
    // with an error and half a list when a window goes during it, and a count taken mid-change
    // is not what a user sees. The count is the one two walks 200 ms apart agree on.
    static int windows() {
        int last = walk();
        for (int attempt = 0; attempt < 20; ++attempt) {
            QTest::qWait(200);
            const int now = walk();
            if (now == last && now >= 0)
                return now;
            last = now;
        }
        return -1;
    }
    static int walk() {
        QProcess list;
        list.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
        if (!list.waitForFinished() || list.exitStatus() != QProcess::NormalExit ||
            list.exitCode() != 0)
            return -1;
        return int(list.readAllStandardOutput().count("\"ZELVO IPTV Player\": (\""));
    }
};

QTEST_GUILESS_MAIN(TestProgramOutput)
#include "tst_program_output.moc"
