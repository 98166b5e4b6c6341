#include "zelvo_background.h"

#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>

QList<ZelvoBackground::Star> ZelvoBackground::stars(QSizeF size) {
    QList<Star> result;
    for (int i = 0; i < 52; ++i) {
        const qreal x = qreal((97 * i) % 997) / 997.0 * size.width();
        const qreal y = qreal((173 * i) % 991) / 991.0 * size.height();
        result.append({QPointF(x, y), i % 9 == 0 ? 1.8 : 0.8});
    }
    return result;
}

ZelvoBackground::ZelvoBackground(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    const auto resize = [this] {
        setTextureSize(QSize(qCeil(width() / 2), qCeil(height() / 2)));
        update();
    };
    connect(this, &QQuickItem::widthChanged, this, resize);
    connect(this, &QQuickItem::heightChanged, this, resize);
}

void ZelvoBackground::paint(QPainter* painter) {
    const qreal w = width(), h = height();
    QRadialGradient gradient(QPointF(0.825 * w, 0.225 * h), 1.15 * std::min(w, h));
    gradient.setColorAt(0.0, QColor(0xFF123B66));
    gradient.setColorAt(0.5, QColor(0xFF061426));
    gradient.setColorAt(1.0, QColor(0xFF020711));
    gradient.setSpread(QGradient::PadSpread);
    painter->fillRect(QRectF(0, 0, w, h), gradient);

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor::fromRgbF(1, 1, 1, 0.16));
    for (const Star& star : stars(QSizeF(w, h)))
        painter->drawEllipse(star.centre, star.radius, star.radius);
}
