#include "navigator.h"

#include "signal_wait.h"

#include <QPointer>

#include <algorithm>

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
    ++m_stackGeneration; // before the new page is made, so that it notes the new count
    emit replaceRequested(page, inputs);
}

void Navigator::clearAndShow(QString page, QVariantMap inputs) {
    ++m_stackGeneration;
    emit clearRequested(page, inputs);
}

int Navigator::topToken() const {
    // Tokens grow with each push and pages leave from the top, so the newest open one is on top.
    return m_open.isEmpty() ? 0 : *std::max_element(m_open.cbegin(), m_open.cend());
}

void Navigator::pop() {
    if (topToken())
        emit popRequested();
}

QCoro::Task<> Navigator::popAfter(QCoro::Task<> before) {
    QPointer<Navigator> self(this);
    const int token = topToken();
    co_await std::move(before);
    if (self && token && topToken() == token)
        emit popRequested();
}

void Navigator::pageClosed(int token) {
    m_open.remove(token);
    emit closed(token);
}
