#include "navigator.h"

#include <QCoro/QCoroSignal>

QCoro::Task<> Navigator::push(QString page, QVariantMap inputs) {
    const int token = m_nextToken++;
    emit pushRequested(token, page, inputs);
    while (co_await qCoro(this, &Navigator::closed) != token) {
    }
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
    emit closed(token);
}
