#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// Keeps the display from sleeping while `active` is set and the object lives: on Windows through
// the thread execution state, elsewhere through the desktop's screen-saver inhibit over D-Bus.
class DisplayAwake : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    using QObject::QObject;
    ~DisplayAwake() override;

    bool active() const { return m_active; }
    void setActive(bool active);

signals:
    void activeChanged();

private:
    void inhibit();
    void release();

    bool m_active = false;
    quint32 m_cookie = 0;
};
