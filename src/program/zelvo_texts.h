#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

// The label table for QML: stateless, so a binding that passes the language follows it.
class ZelvoTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList languages READ languages CONSTANT)
public:
    using QObject::QObject;
    Q_INVOKABLE QString text(const QString& language, const QString& key) const;
    // [{code, name}] in the order of the settings page's drop-down.
    QVariantList languages() const;
};
