/*
 * Checks the backdrop first as plain arithmetic, through the static star and gradient functions,
 * and then as pixels grabbed from a real window. The drawn test takes its expected colours from
 * those same functions, so it relies on the first two tests for their correctness. The program has
 * its own main because the platform must be chosen before the application object exists.
 */
#include "zelvo_background.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <cstdlib>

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
        // Every ninth star is large, counting from 0; the other 46 have the small radius.
        QCOMPARE(large, (QList<int>{0, 9, 18, 27, 36, 45}));
        QCOMPARE(stars[0].centre, QPointF(0, 0));
        // Positions are fractions of the size: 959/997 of 1280 is about 1231.2, and 895/991 of 800
        // about 722.5.
        QCOMPARE(stars[51].centre, QPointF(959.0 / 997 * 1280, 895.0 / 991 * 800));
        // Resizing keeps every star at the same relative place.
        const auto resized = ZelvoBackground::stars(QSizeF(640, 1600));
        for (int i = 0; i < stars.size(); ++i) {
            // The width halves while the height doubles, so mixing up the axes would show here.
            QCOMPARE(resized[i].centre.x() / 640, stars[i].centre.x() / 1280);
            QCOMPARE(resized[i].centre.y() / 1600, stars[i].centre.y() / 800);
        }
    }

    void gradient_data() {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QRgb>("colour");
        // 1000 × 800: the centre at (825, 180), the radius 920.
        QTest::newRow("centre") << QPointF(825, 180) << QRgb(0xFF123B66);
        QTest::newRow("half the radius") << QPointF(825, 640) << QRgb(0xFF061426);
        // 410 is 230 below the centre, a quarter of the radius and so midway between the two
        // colours above: red 0x12 and 0x06 give 0x0C, green 59 and 20 give 39.5, rounded up to
        // 0x28.
        QTest::newRow("between the first stops") << QPointF(825, 410) << QRgb(0xFF0C2846);
        QTest::newRow("the radius") << QPointF(825 - 920, 180) << QRgb(0xFF020711);
        // About 1032 from the centre, past the radius of 920, where the last colour simply
        // continues.
        QTest::newRow("beyond, the far corner") << QPointF(0, 800) << QRgb(0xFF020711);
    }
    void gradient() {
        QFETCH(QPointF, point);
        QFETCH(QRgb, colour);
        QCOMPARE(QColor(ZelvoBackground::gradientAt(point, QSizeF(1000, 800))), QColor(colour));
    }

    // What the window shows: the gradient's colours between the stars, and a star brighter than
    // the gradient under it.
    void drawn() {
        if (QGuiApplication::platformName() != u"xcb")
            QSKIP("needs an X display with OpenGL (scripts/test starts Xvfb)");
        QQuickWindow window;
        window.resize(640, 400);
        ZelvoBackground backdrop(window.contentItem());
        backdrop.setSize(window.size());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage frame = window.grabWindow();
        const auto pixel = [&frame](int x, int y) {
            // The grabbed image is in device pixels, so window coordinates are scaled by its ratio
            // first.
            return frame.pixel(QPoint(x, y) * frame.devicePixelRatio());
        };
        const QSizeF size(window.size());
        const auto near = [](QRgb a, QRgb b) {
            return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
                   std::abs(qBlue(a) - qBlue(b)) <= 3;
        };
        const auto stars = ZelvoBackground::stars(size);
        for (int y = 5; y < 400; y += 23)
            for (int x = 7; x < 640; x += 29) {
                // Colours are compared at the pixel's centre, half a unit in from its corner.
                const QPointF at(x + 0.5, y + 0.5);
                // Points within two units of a star's edge are skipped, since its light may blend
                // into them; for a large star that is 3.8 from its centre.
                const bool nearStar = std::any_of(stars.begin(), stars.end(), [&](const auto& s) {
                    return QLineF(s.centre, at).length() < s.radius + 2;
                });
                if (nearStar)
                    continue;
                const QRgb expected = ZelvoBackground::gradientAt(at, size);
                QVERIFY2(near(pixel(x, y), expected),
                         qPrintable(QStringLiteral("at %1,%2: %3, the gradient %4")
                                        .arg(x)
                                        .arg(y)
                                        .arg(QColor(pixel(x, y)).name(), QColor(expected).name())));
            }
        // Star 9 is a large one, and unlike star 0 it does not sit on the window's corner.
        const QPoint star = stars[9].centre.toPoint();
        QVERIFY(qGray(pixel(star.x(), star.y())) >
                qGray(ZelvoBackground::gradientAt(stars[9].centre, size)) + 10);
    }
};

// The drawing needs an X display with OpenGL (the offscreen platform draws no custom geometry);
// without one the rest runs offscreen.
int main(int argc, char** argv) {
    // Qt reads this variable while constructing QGuiApplication, so it has to be set before that.
    // The drawn test then sees a platform other than xcb and skips itself.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    TestZelvoBackground test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_zelvo_background.moc"
