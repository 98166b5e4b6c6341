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
};

QTEST_GUILESS_MAIN(TestProgramOutput)
#include "tst_program_output.moc"
