#include "zelvo_background.h"

#include <QTest>

class TestZelvoBackground : public QObject {
    Q_OBJECT
private slots:
    void starfield() {
        const QSizeF size(1280, 800);
        const auto stars = ZelvoBackground::stars(size);
        QCOMPARE(stars.size(), 52);
        QList<int> large;
        for (int i = 0; i < stars.size(); ++i)
            if (stars[i].radius == 1.8)
                large << i;
            else
                QCOMPARE(stars[i].radius, 0.8);
        QCOMPARE(large, (QList<int>{0, 9, 18, 27, 36, 45}));
        QCOMPARE(stars[0].centre, QPointF(0, 0));
        QCOMPARE(stars[51].centre, QPointF(959.0 / 997 * 1280, 895.0 / 991 * 800));
        // Resizing keeps every star at the same relative place.
        const auto resized = ZelvoBackground::stars(QSizeF(640, 1600));
        for (int i = 0; i < stars.size(); ++i) {
            QCOMPARE(resized[i].centre.x() / 640, stars[i].centre.x() / 1280);
            QCOMPARE(resized[i].centre.y() / 1600, stars[i].centre.y() / 800);
        }
    }
};

QTEST_GUILESS_MAIN(TestZelvoBackground)
#include "tst_zelvo_background.moc"
