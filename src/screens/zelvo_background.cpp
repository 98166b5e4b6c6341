/*
 * Paints a page backdrop as a single triangle mesh: a grid coloured by a radial gradient, followed
 * by small translucent stars. Positions and colours come from pure functions of the page size, and
 * the paint step turns them into vertices and indices. The mesh has the same number of vertices
 * and indices at every size, so the node is allocated once and refilled on later updates. A change
 * of size schedules such an update.
 */
#include "zelvo_background.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>
#include <QtMath>

#include <algorithm>

namespace {

// The gradient's cells: the colour follows the distance from the centre, which is not linear
// across a cell, but at this size the vertices' blend stays within a step or two of the exact
// colour.
constexpr int columns = 48;
constexpr int rows = 32;
// Each star is a disc of `starSegments` triangles, ringed by a band one pixel wide that fades
// out: its antialiased edge.
constexpr int starSegments = 12;
// A centre, an inner ring and an outer ring: 1 + 2 * 12 = 25 vertices.
constexpr int starVertices = 1 + 2 * starSegments;
// Three triangles per segment, one for the disc and two for the fading band, at three indices
// each: 108 per star.
constexpr int starIndices = 3 * starSegments * 3;
constexpr int starCount = 52;
constexpr qreal starOpacity = 0.16;

// Mixes each channel on its own and rounds it; the result is opaque. Halfway from red 18 to red 6
// gives 12. Callers keep t between 0 and 1.
QRgb blend(QRgb from, QRgb to, qreal t) {
    const auto mix = [t](int a, int b) { return qRound(a + (b - a) * t); };
    return qRgb(mix(qRed(from), qRed(to)), mix(qGreen(from), qGreen(to)),
                mix(qBlue(from), qBlue(to)));
}

// White at opacity 0.16 is stored as 41 in all four channels, since 255 * 0.16 = 40.8.
void setVertex(QSGGeometry::ColoredPoint2D& vertex, QPointF at, QRgb colour, qreal opacity) {
    // The vertex colour material takes colours with their opacity already multiplied in.
    const auto channel = [opacity](int value) { return uchar(qRound(value * opacity)); };
    vertex.set(float(at.x()), float(at.y()), channel(qRed(colour)), channel(qGreen(colour)),
               channel(qBlue(colour)), uchar(qRound(255 * opacity)));
}

} // namespace

QList<ZelvoBackground::Star> ZelvoBackground::stars(QSizeF size) {
    QList<Star> result;
    for (int i = 0; i < starCount; ++i) {
        // The remainders scatter the stars as fractions of the page. Star 11 gives 1067 % 997 = 70
        // and 1903 % 991 = 912, so it stands at about 7% of the width and 92% of the height. Star
        // 0 stands in the top left corner.
        const qreal x = qreal((97 * i) % 997) / 997.0 * size.width();
        const qreal y = qreal((173 * i) % 991) / 991.0 * size.height();
        result.append({QPointF(x, y), i % 9 == 0 ? 1.8 : 0.8});
    }
    return result;
}

QRgb ZelvoBackground::gradientAt(QPointF point, QSizeF size) {
    const QPointF centre(0.825 * size.width(), 0.225 * size.height());
    // The radius follows the shorter side. On a 1000 by 800 page it is 920 around (825, 180): the
    // middle colour is reached 460 away, and from 920 outwards the last colour stays.
    const qreal radius = 1.15 * std::min(size.width(), size.height());
    const QPointF offset = point - centre;
    // A page with no extent has radius 0; taking t as 1 avoids the division and gives the
    // outermost colour.
    const qreal t = radius > 0 ? std::hypot(offset.x(), offset.y()) / radius : 1;
    if (t < 0.5)
        return blend(0xFF123B66, 0xFF061426, t / 0.5);
    return blend(0xFF061426, 0xFF020711, std::min<qreal>(1, (t - 0.5) / 0.5));
}

ZelvoBackground::ZelvoBackground(QQuickItem* parent) : QQuickItem(parent) {
    // Without this flag the scene graph never asks the item for a paint node.
    setFlag(ItemHasContents);
}

void ZelvoBackground::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The vertices are in the item's own coordinates, so a mere move needs no new mesh.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QSGNode* ZelvoBackground::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    const QSizeF size = this->size();
    if (size.isEmpty()) {
        // Returning null doesn't free the old node, so it is deleted here; a later non-empty size
        // starts a new one.
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QSGGeometryNode*>(oldNode);
    constexpr int gridVertices = (columns + 1) * (rows + 1);
    constexpr int vertexCount = gridVertices + starCount * starVertices;
    constexpr int indexCount = columns * rows * 6 + starCount * starIndices;
    // The grid has 49 * 33 = 1617 vertices and the stars 52 * 25 = 1300, 2917 together. Raising a
    // constant above must keep the sum within what a quint16 index can address.
    static_assert(vertexCount <= 0xFFFF, "the indices are 16 bits wide");
    if (!node) {
        node = new QSGGeometryNode;
        auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(),
                                         vertexCount, indexCount);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        // With both ownership flags set, deleting the node also frees its geometry and material.
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry::ColoredPoint2D* vertices = node->geometry()->vertexDataAsColoredPoint2D();
    quint16* indices = node->geometry()->indexDataAsUShort();

    for (int row = 0; row <= rows; ++row)
        for (int column = 0; column <= columns; ++column) {
            const QPointF at(size.width() * column / columns, size.height() * row / rows);
            setVertex(vertices[row * (columns + 1) + column], at, gradientAt(at, size), 1);
        }
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const auto topLeft = quint16(row * (columns + 1) + column);
            const auto bottomLeft = quint16(topLeft + columns + 1);
            // Two triangles per cell sharing a diagonal. The first cell uses 0, 1, 49 and 1, 50,
            // 49, as a grid row holds 49 vertices.
            for (const quint16 index : {topLeft, quint16(topLeft + 1), bottomLeft,
                                        quint16(topLeft + 1), quint16(bottomLeft + 1), bottomLeft})
                *indices++ = index;
        }

    // The stars come after the gradient in one draw, so they blend over it. Those on an edge are
    // flattened onto it: nothing is drawn outside the page, as a slide of the page would show.
    const auto inside = [size](QPointF at) {
        return QPointF(std::clamp<qreal>(at.x(), 0, size.width()),
                       std::clamp<qreal>(at.y(), 0, size.height()));
    };
    int first = gridVertices;
    for (const Star& star : stars(size)) {
        QSGGeometry::ColoredPoint2D* v = vertices + first;
        setVertex(v[0], star.centre, 0xFFFFFFFF, starOpacity);
        for (int k = 0; k < starSegments; ++k) {
            const qreal angle = 2 * M_PI * k / starSegments;
            const QPointF direction(qCos(angle), qSin(angle));
            // The edge band straddles the nominal radius by half a pixel each way: a star of
            // radius 0.8 is solid to 0.3 and fades to nothing at 1.3.
            setVertex(v[1 + k],
                      inside(star.centre + direction * std::max<qreal>(0, star.radius - 0.5)),
                      0xFFFFFFFF, starOpacity);
            setVertex(v[1 + starSegments + k],
                      inside(star.centre + direction * (star.radius + 0.5)), 0xFFFFFFFF, 0);
        }
        for (int k = 0; k < starSegments; ++k) {
            // Wraps the last segment back to the first vertex of the ring, closing the circle.
            const int next = (k + 1) % starSegments;
            const auto inner = [first](int i) { return quint16(first + 1 + i); };
            const auto outer = [first](int i) { return quint16(first + 1 + starSegments + i); };
            for (const quint16 index : {quint16(first), inner(k), inner(next), inner(k), outer(k),
                                        outer(next), inner(k), outer(next), inner(next)})
                *indices++ = index;
        }
        first += starVertices;
    }
    // The vertices were rewritten in place, which the renderer can't notice unless told.
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}
