#pragma once

#include <QQmlApplicationEngine>

// The application: its title, theme and locale, the navigation stack and the sign-in page as its
// first page (App.qml).
class ZelvoApp {
public:
    ZelvoApp();
    // Shows the window; false when it could not be made.
    bool show();
    QQmlApplicationEngine& engine() { return m_engine; }
    // Shows the window again where it was (full screen stays full screen) and asks for focus.
    void bringToFront();

    // Style, locale, icon font: what must be set before any QML is loaded. Tests that load pages
    // call it too.
    static void prepareToolkit();

private:
    QQmlApplicationEngine m_engine;
};
