#include "display_awake.h"

#include <QTest>

// The display may sleep only when no view plays: one view stopping does not let it sleep while
// another plays.
class TestDisplayAwake : public QObject {
    Q_OBJECT
private slots:
    void countedPerPlayingView() {
        QVERIFY(!DisplayAwake::held());
        auto preview = std::make_unique<DisplayAwake>();
        DisplayAwake player;
        preview->setActive(true);
        player.setActive(true);
        preview->setActive(false);
        QVERIFY(DisplayAwake::held());
        preview->setActive(true);
        preview.reset(); // a view that goes while it plays stops counting
        QVERIFY(DisplayAwake::held());
        player.setActive(false);
        QVERIFY(!DisplayAwake::held());
        player.setActive(false);
        QVERIFY(!DisplayAwake::held());
    }
};

QTEST_GUILESS_MAIN(TestDisplayAwake)
#include "tst_display_awake.moc"
