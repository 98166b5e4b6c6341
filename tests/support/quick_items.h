#pragma once

#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

// An item by objectName, through the visual tree: items made by a Repeater or held by a page
// stack are not QObject children of the window.
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// The first visible item of that name under `root`, else the first of any: a view keeps the rows
// of a list it just replaced for a moment, hidden, under the same names.
inline QQuickItem* findShown(QQuickItem* root, const QString& name) {
    QQuickItem* hidden = nullptr;
    QList<QQuickItem*> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem* it = pending.takeFirst();
        if (it->objectName() == name) {
            if (it->isVisible())
                return it;
            if (!hidden)
                hidden = it;
        }
        pending.append(it->childItems());
    }
    return hidden;
}

// Any warning fails the test but one: a view that drops a row it was still building when its
// list shrank says "DelegateModel::cancel: index out range", and Qt returns without harm.
inline void failOnWarnings() {
    QTest::failOnWarning(QRegularExpression(
        QStringLiteral("^(?!DelegateModel::cancel: index out range \\d+ \\d+$)")));
}
