#pragma once

#include <QQmlApplicationEngine>

#include <thread>

// The application: its title, theme and locale, the navigation stack and the sign-in page as its
// first page (App.qml).
class ZelvoApp {
public:
    ZelvoApp();
    ~ZelvoApp();
    ZelvoApp(const ZelvoApp&) = delete;
    ZelvoApp& operator=(const ZelvoApp&) = delete;
    // Shows the window; false when it could not be made.
    bool show();
    QQmlApplicationEngine& engine() { return m_engine; }

    // Style, locale, icon font: what must be set before any QML is loaded. Tests that load pages
    // call it too.
    static void prepareToolkit();

private:
    std::thread m_driverLoad;
    QQmlApplicationEngine m_engine;
};
