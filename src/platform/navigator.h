#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <functional>

class MediaPlayer;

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
    // Closes the top page (a page's own back control). A player page's player falls silent at
    // once and lets its stream go before the page leaves. The page on top when back was asked
    // for is the one closed, and only while it is still on top: a back that waited for a slow
    // stream while another back closed the page and a new one opened closes nothing.
    Q_INVOKABLE virtual void pop();

    // Counts the stacks shown: sign-in (replace) and sign-out (clear) begin a new one. A page
    // notes the generation it was shown in and hands it with its play requests: a page of a
    // stack that is gone may still be finishing an operation, and must not open anything.
    int stackGeneration() const { return m_stackGeneration; }

    // The one way to the player page, whichever page asks. While a player page is on top or on
    // its way, another request does nothing: one stream at a time. Every player beneath the
    // pages (the live preview) is stopped before the page shows and resumed once it has closed,
    // after its own player let its stream go. A request from an earlier stack generation does
    // nothing. Completes when the page has closed.
    QCoro::Task<> playOnPlayerPage(QVariantMap inputs, int stackGeneration);
    // A player page is on top or on its way: a player beneath must not open meanwhile.
    bool playerPageOpen() const { return m_playerPageOpen; }
    // Player pages opened so far: a long press checks that none came between.
    int playerPagesOpened() const { return m_playerPagesOpened; }
    // A player beneath the pages, kept by `owner`: `pause` stops it (completing when its
    // stream is closed), `resume` starts it again.
    void addBackgroundPlayer(QObject* owner, std::function<QCoro::Task<>()> pause,
                             std::function<QCoro::Task<>()> resume);
    // The player page's own player, which back stops first.
    Q_INVOKABLE void setForegroundPlayer(MediaPlayer* player);
    // False once back has begun to close the player's page (and stopped the player).
    bool isForeground(const MediaPlayer* player) const;

    // The stack view reports that the page shown for `token` left the stack.
    Q_INVOKABLE void pageClosed(int token);

signals:
    void pushRequested(int token, const QString& page, const QVariantMap& inputs);
    void replaceRequested(const QString& page, const QVariantMap& inputs);
    void clearRequested(const QString& page, const QVariantMap& inputs);
    void popRequested();
    void closed(int token);
    // The player page's player has stopped (back waits for it).
    void foregroundStopped();

private:
    QCoro::Task<> closeTop();
    // The token of the pushed page on top, 0 when none is.
    int topToken() const;

    struct Background {
        QPointer<QObject> owner;
        std::function<QCoro::Task<>()> pause;
        std::function<QCoro::Task<>()> resume;
    };

    int m_nextToken = 1;
    int m_stackGeneration = 0;
    QSet<int> m_open; // pushed pages not closed yet
    bool m_playerPageOpen = false;
    int m_playerPagesOpened = 0;
    QList<Background> m_background;
    QPointer<MediaPlayer> m_foreground;
};
