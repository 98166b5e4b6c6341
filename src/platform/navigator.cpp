#include "navigator.h"

#include "signal_wait.h"

#include <QPointer>

QCoro::Task<> Navigator::push(QString page, QVariantMap inputs) {
    const int token = m_nextToken++;
    m_open.insert(token);
    QPointer<Navigator> self(this);
    emit pushRequested(token, page, inputs);
    // Several pages can close in one go (clearing the stack): the wait looks at which are still
    // open rather than at one signal's token.
    while (self && m_open.contains(token))
        co_await nextEmission(this, &Navigator::closed);
}

void Navigator::replace(QString page, QVariantMap inputs) {
    emit replaceRequested(page, inputs);
}

void Navigator::clearAndShow(QString page, QVariantMap inputs) {
    emit clearRequested(page, inputs);
}

void Navigator::pop() {
    emit popRequested();
}

void Navigator::pageClosed(int token) {
    m_open.remove(token);
    emit closed(token);
}
