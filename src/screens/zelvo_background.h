#pragma once

#include <QList>
#include <QQuickPaintedItem>
#include <QSizeF>

// The sign-in page's backdrop: a radial gradient and a fixed starfield stretched to the size.
class ZelvoBackground : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
public:
    struct Star {
        QPointF centre;
        qreal radius;
    };
    // Where the 52 stars stand on a page of `size`: no random source, so every repaint and every
    // size draws the same pattern.
    static QList<Star> stars(QSizeF size);

    explicit ZelvoBackground(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};
