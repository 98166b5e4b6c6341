#pragma once

#include <QList>
#include <QQuickItem>
#include <QRgb>
#include <QSizeF>

// The sign-in page's backdrop: a radial gradient and a fixed starfield stretched to the size.
// Drawn as one mesh of coloured vertices: no painting and no texture, which keeps the sign-in
// page's first frame cheap with a software renderer.
class ZelvoBackground : public QQuickItem {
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
    // The gradient's colour at `point` of a page of `size`.
    static QRgb gradientAt(QPointF point, QSizeF size);

    explicit ZelvoBackground(QQuickItem* parent = nullptr);

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
};
