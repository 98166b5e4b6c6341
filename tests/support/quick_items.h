#pragma once

#include <QQuickItem>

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
