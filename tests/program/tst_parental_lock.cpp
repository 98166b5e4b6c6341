#include "await.h"
#include "parental_lock.h"
#include "pin_hash.h"
#include "preference_store.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// The PIN over a preference file of the test's own, as a later run finds it.
class TestParentalLock : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<PreferenceStore> prefs;
    std::unique_ptr<ParentalLock> lock;

    QString file() const { return dir.filePath(u"prefs.ini"_s); }
    // A new run over what is on disk.
    void restart() {
        lock.reset();
        prefs = std::make_unique<PreferenceStore>(file());
        lock = std::make_unique<ParentalLock>(prefs.get());
        await(lock->load());
    }
    QString fileText() const {
        QFile f(file());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

private slots:
    void init() {
        QFile::remove(file());
        restart();
    }

    // Set twice alike, it locks at once and after a restart, and only a hash of it is kept:
    // salted, so the same PIN is kept differently each time.
    void aSetPinLocksAndIsKeptOnlyAsAHash() {
        QVERIFY(!lock->pinSet());
        QVERIFY(!await(lock->lockedNow()));
        QSignalSpy lockChanges(lock.get(), &ParentalLock::lockChanged);
        QVERIFY(await(lock->setPin(u"4711"_s, u"4711"_s)));
        QVERIFY(lock->locked());
        QCOMPARE(lockChanges.size(), 1);
        const QString first = prefs->text(u"zelvo.parentalPin"_s).value_or(QString());
        QVERIFY(PinHash::wellFormed(first));
        QVERIFY(!fileText().contains(u"4711"_s));
        QVERIFY(PinHash::matches(u"4711"_s, first));
        QVERIFY(!PinHash::matches(u"4712"_s, first));
        QVERIFY(PinHash::make(u"4711"_s) != first);

        restart();
        QVERIFY(lock->pinSet());
        QVERIFY(await(lock->lockedNow()));
        QVERIFY(await(lock->unlock(u"4711"_s)));
        QVERIFY(!lock->locked());
        QVERIFY(lock->pinSet());
    }

    void aNewPinMustBeFourDigitsTwice_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("error");
        QTest::newRow("three digits") << "123"
                                      << "123"
                                      << "The PIN is four digits.";
        QTest::newRow("five digits") << "12345"
                                     << "12345"
                                     << "The PIN is four digits.";
        QTest::newRow("letters") << "12a4"
                                 << "12a4"
                                 << "The PIN is four digits.";
        QTest::newRow("other digits") << "\u0661\u0662\u0663\u0664"
                                      << "\u0661\u0662\u0663\u0664"
                                      << "The PIN is four digits.";
        QTest::newRow("differing") << "1234"
                                   << "1243"
                                   << "The two PINs differ.";
    }
    void aNewPinMustBeFourDigitsTwice() {
        QFETCH(QString, pin);
        QFETCH(QString, again);
        QFETCH(QString, error);
        QVERIFY(!await(lock->setPin(pin, again)));
        QCOMPARE(lock->error(), error);
        QVERIFY(!lock->pinSet());
        QCOMPARE(prefs->text(u"zelvo.parentalPin"_s), std::nullopt);
        // A mistyped new PIN costs no try of the old one.
        QVERIFY(await(lock->setPin(u"1111"_s, u"1111"_s)));
        QVERIFY(!await(lock->changePin(u"1111"_s, pin, again)));
        QCOMPARE(lock->error(), error);
        QVERIFY(await(lock->unlock(u"1111"_s)));
    }

    // Changing and removing ask for the PIN in use; a wrong one changes nothing.
    void changingAndRemovingAskForTheOldPin() {
        QVERIFY(await(lock->setPin(u"1234"_s, u"1234"_s)));
        QVERIFY(!await(lock->changePin(u"4321"_s, u"5555"_s, u"5555"_s)));
        QCOMPARE(lock->error(), QStringLiteral("Wrong PIN."));
        QVERIFY(await(lock->changePin(u"1234"_s, u"5555"_s, u"5555"_s)));
        QVERIFY(lock->locked()); // changing is not showing
        QVERIFY(!await(lock->removePin(u"1234"_s)));
        QVERIFY(lock->pinSet());
        QVERIFY(await(lock->removePin(u"5555"_s)));
        QVERIFY(!lock->pinSet());
        QVERIFY(!lock->locked());
        restart();
        QVERIFY(!lock->pinSet());
    }

    // Five wrong in a row make every check wait 30 s, the right PIN too, and a restart does not
    // end the wait; a right one between wrong ones starts the count again.
    void fiveWrongPinsWait() {
        QVERIFY(await(lock->setPin(u"2468"_s, u"2468"_s)));
        for (int i = 0; i < 4; ++i)
            QVERIFY(!await(lock->unlock(u"0000"_s)));
        QVERIFY(await(lock->unlock(u"2468"_s)));
        restart();
        for (int i = 0; i < 4; ++i)
            QVERIFY(!await(lock->unlock(u"0000"_s)));
        QCOMPARE(lock->waitSeconds(), 0);
        restart(); // the count outlives the run
        QSignalSpy waits(lock.get(), &ParentalLock::waitChanged);
        QVERIFY(!await(lock->unlock(u"0000"_s)));
        QCOMPARE(lock->error(), QStringLiteral("Too many wrong PINs."));
        QVERIFY(!waits.isEmpty());
        QVERIFY(lock->waitSeconds() > 25 && lock->waitSeconds() <= 30);
        QVERIFY(!await(lock->unlock(u"2468"_s)));
        QVERIFY(!await(lock->removePin(u"2468"_s)));
        QVERIFY(lock->locked());
        restart();
        QVERIFY(lock->waitSeconds() > 25);
        QVERIFY(!await(lock->unlock(u"2468"_s)));

        // A clock set far ahead in the stored value cannot make it longer than one wait.
        await(prefs->setText(u"zelvo.parentalTries"_s, u"0/99999999999999"_s));
        restart();
        QVERIFY(lock->waitSeconds() <= 30);
        await(prefs->setText(u"zelvo.parentalTries"_s, u"0/1"_s));
        restart();
        QVERIFY(await(lock->unlock(u"2468"_s)));
    }

    // A stored value that is not a hash of ours is no PIN: it cannot lock anyone out for good.
    void aDamagedPinIsNone_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("the digits as text") << "1234";
        QTest::newRow("cut short") << "pbkdf2-sha256$100000$AAAA";
        QTest::newRow("rounds beyond reason")
            << "pbkdf2-sha256$2000000000$AAAAAAAAAAAAAAAAAAAAAA==$"
               "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        QTest::newRow("not Base64") << "pbkdf2-sha256$10$***$***";
    }
    void aDamagedPinIsNone() {
        QFETCH(QString, stored);
        await(prefs->setText(u"zelvo.parentalPin"_s, stored));
        restart();
        QVERIFY(!lock->pinSet());
        QVERIFY(!await(lock->lockedNow()));
        QVERIFY(await(lock->setPin(u"1357"_s, u"1357"_s)));
    }

    // Pages ask before the stored state is read: they are answered once it is.
    void aPageAskingEarlyWaitsForTheStoredState() {
        QVERIFY(await(lock->setPin(u"9999"_s, u"9999"_s)));
        lock.reset();
        prefs = std::make_unique<PreferenceStore>(file());
        lock = std::make_unique<ParentalLock>(prefs.get());
        QCoro::Task<bool> asked = lock->lockedNow();
        lock->load();
        QVERIFY(await(std::move(asked)));
    }
};

QTEST_GUILESS_MAIN(TestParentalLock)
#include "tst_parental_lock.moc"
