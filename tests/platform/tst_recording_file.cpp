#include "recording_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace Qt::StringLiterals;

// A recording's file: its name safe on every system, never another file written over, and a
// write the system refuses ending it with its reason and what was written kept.
class TestRecordingFile : public QObject {
    Q_OBJECT

private slots:
    void fileName_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"Sport 1"_s << u"The Match"_s
                               << u"Sport 1 – The Match – 2026-12-18 20.00.ts"_s;
        QTest::newRow("no guide") << u"Sport 1"_s << QString()
                                  << u"Sport 1 – 2026-12-18 20.00.ts"_s;
        QTest::newRow("forbidden characters")
            << u"AT/DE: \"News\" HD"_s << u"Who? <Why> a|b*c\\d\tend"_s
            << u"AT DE News HD – Who Why a b c d end – 2026-12-18 20.00.ts"_s;
        QTest::newRow("nothing left of the channel")
            << u"///"_s << u"Film"_s << u"Recording – Film – 2026-12-18 20.00.ts"_s;
        QTest::newRow("a device name before a dot")
            << u"NUL.tv"_s << QString() << u"_NUL.tv – 2026-12-18 20.00.ts"_s;
        QTest::newRow("a device name with a digit")
            << u"com1 .x"_s << QString() << u"_com1 .x – 2026-12-18 20.00.ts"_s;
        QTest::newRow("not a device name")
            << u"CONCERT.tv"_s << QString() << u"CONCERT.tv – 2026-12-18 20.00.ts"_s;
        QTest::newRow("trailing dots of a part")
            << u"Info..."_s << u"To be continued..."_s
            << u"Info – To be continued – 2026-12-18 20.00.ts"_s;
    }
    void fileName() {
        QFETCH(QString, channel);
        QFETCH(QString, title);
        const QDateTime start(QDate(2026, 12, 18), QTime(20, 0, 41));
        QTEST(RecordingFile::fileName(channel, title, start), "name");
    }

    // Long names keep the date whole and leave room for a copy's number; a character outside
    // the basic plane is never cut in half.
    void aLongNameIsCutWhereItMay() {
        const QDateTime start(QDate(2026, 12, 18), QTime(20, 0));
        const QString channel = QString(100, u'C');
        QString title;
        for (int i = 0; i < 100; ++i)
            title += u"\U0001F3C6"_s; // a trophy: two UTF-16 units
        const QString name = RecordingFile::fileName(channel, title, start);
        // 120 with a copy's " (999)".
        QVERIFY2(name.size() <= 114, qPrintable(QString::number(name.size())));
        QVERIFY(name.endsWith(u" – 2026-12-18 20.00.ts"_s));
        QVERIFY(name.startsWith(QString(60, u'C') + u" – "_s));
        for (qsizetype i = 0; i < name.size(); ++i)
            QVERIFY(!name.at(i).isHighSurrogate() ||
                    (i + 1 < name.size() && name.at(i + 1).isLowSurrogate()));
    }

    void anotherFileIsNeverWritten() {
        QTemporaryDir folder;
        QFile theirs(folder.filePath(u"Sport – 2026-12-18 20.00.ts"_s));
        QVERIFY(theirs.open(QIODevice::WriteOnly));
        theirs.write("theirs");
        theirs.close();
        RecordingFile::Fault why;
        const auto first =
            RecordingFile::create(folder.path(), theirs.fileName().section(u'/', -1), &why);
        QVERIFY(first);
        QCOMPARE(QFileInfo(first->path()).fileName(), u"Sport – 2026-12-18 20.00 (2).ts"_s);
        const auto second =
            RecordingFile::create(folder.path(), u"Sport – 2026-12-18 20.00.ts"_s, &why);
        QVERIFY(second);
        QCOMPARE(QFileInfo(second->path()).fileName(), u"Sport – 2026-12-18 20.00 (3).ts"_s);
        QVERIFY(first->write("mine", 4));
        first->finish();
        QVERIFY(theirs.open(QIODevice::ReadOnly));
        QCOMPARE(theirs.readAll(), "theirs");
    }

    void aFolderThatCannotBeMade() {
        QTemporaryDir parent;
        QFile blocker(parent.filePath(u"recordings"_s)); // a file where the folder would be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        RecordingFile::Fault why = RecordingFile::Fault::none;
        QVERIFY(!RecordingFile::create(blocker.fileName(), u"a.ts"_s, &why));
        QCOMPARE(why, RecordingFile::Fault::folder);
    }

#ifdef Q_OS_UNIX
    // The system's size limit for a process's files: the write past it fails, the recording
    // says the file cannot grow, and every byte up to the limit is in the file.
    void aFileThatMayNotGrow() {
        QTemporaryDir folder;
        RecordingFile::Fault why;
        const auto file = RecordingFile::create(folder.path(), u"a.ts"_s, &why);
        QVERIFY(file);
        rlimit before{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        small.rlim_cur = 188 * 100;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &before);
            std::signal(SIGXFSZ, signalBefore);
        });
        const QByteArray packet(188, 'G');
        int written = 0;
        while (file->write(packet.constData(), packet.size()))
            ++written;
        QCOMPARE(written, 100);
        QCOMPARE(file->fault(), RecordingFile::Fault::tooLarge);
        QVERIFY(!file->write(packet.constData(), packet.size())); // stays ended
        file->finish();
        QCOMPARE(QFileInfo(file->path()).size(), 188 * 100);
        QCOMPARE(file->bytes(), 188 * 100);
    }
#endif
};

QTEST_GUILESS_MAIN(TestRecordingFile)
#include "tst_recording_file.moc"
