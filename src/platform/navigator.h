#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

// The application's page stack as page state objects see it. The window's stack view carries
// out the requests (see App.qml); tests replace this by a recording navigator and need no window.
// Pages are named by their QML type ("ShellScreen"); inputs become the page's properties.
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    using QObject::QObject;

    // Shows `page` on top and completes once that page has been closed.
    virtual QCoro::Task<> push(QString page, QVariantMap inputs);
    // Puts `page` in place of the top page, which is then disposed; a new stack generation.
    virtual void replace(QString page, QVariantMap inputs);
    // Disposes every page and shows `page` as the only one; a new stack generation.
    virtual void clearAndShow(QString page, QVariantMap inputs);
    // Closes the top page (a page's own back control).
    Q_INVOKABLE virtual void pop();
    // Closes the page on top once `before` has completed, and only if that page is still on top
    // then: a back that waited while another back closed the page and a new one opened closes
    // nothing.
    QCoro::Task<> popAfter(QCoro::Task<> before);

    // Counts the stacks shown: sign-in (replace) and sign-out (clear) begin a new one. A page
    // notes the generation it was shown in and hands it with its play requests: a page of a
    // stack that is gone may still be finishing an operation, and must not open anything.
    int stackGeneration() const { return m_stackGeneration; }

    // The stack view reports that the page shown for `token` left the stack.
    Q_INVOKABLE void pageClosed(int token);

signals:
    void pushRequested(int token, const QString& page, const QVariantMap& inputs);
    void replaceRequested(const QString& page, const QVariantMap& inputs);
    void clearRequested(const QString& page, const QVariantMap& inputs);
    void popRequested();
    void closed(int token);

private:
    // The token of the pushed page on top, 0 when none is.
    int topToken() const;

    int m_nextToken = 1;
    int m_stackGeneration = 0;
    QSet<int> m_open; // pushed pages not closed yet
};
