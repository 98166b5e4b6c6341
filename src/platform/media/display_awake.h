#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

// Keeps the display from sleeping while `active` is set on any of these objects (one per playing
// view): the display may sleep only when no view plays. On Windows through the UI thread's
// execution state, elsewhere through the desktop's screen-saver inhibit over D-Bus; both hold for
// the whole process, so the objects share one count. UI thread only.
class DisplayAwake : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
public:
    using QObject::QObject;
    ~DisplayAwake() override;

    bool active() const { return m_active; }
    void setActive(bool active);

    // Whether the process keeps the display awake now.
    static bool held();

signals:
    void activeChanged();

private:
    static void inhibit();
    static void release();

    bool m_active = false;
};
