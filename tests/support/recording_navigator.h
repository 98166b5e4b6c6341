#pragma once

#include "navigator.h"
#include "playback_gate.h"

#include <QList>

// A navigator with no window: it records what pages asked for. A pushed page counts as shown
// until the test closes it.
class RecordingNavigator : public Navigator {
public:
    struct Call {
        QString kind; // "push", "replace", "clear"
        QString page;
        QVariantMap inputs;
        // What a player page was asked to play.
        PlayRequest request() const {
            return inputs.value(QStringLiteral("request")).value<PlayRequest>();
        }
    };
    QList<Call> calls;

    QCoro::Task<> push(QString page, QVariantMap inputs) override {
        calls.append({QStringLiteral("push"), page, inputs});
        ++m_pushes;
        co_await Navigator::push(page, inputs);
    }
    void replace(QString page, QVariantMap inputs) override {
        calls.append({QStringLiteral("replace"), page, inputs});
        Navigator::replace(page, inputs); // a new stack generation; nothing shows it
    }
    void clearAndShow(QString page, QVariantMap inputs) override {
        calls.append({QStringLiteral("clear"), page, inputs});
        Navigator::clearAndShow(page, inputs);
    }
    // Closes the page pushed last.
    void closeTop() { pageClosed(m_pushes); }

private:
    int m_pushes = 0;
};

// The stack's playback gate (one stream at a time, the preview paused beneath a player page).
inline PlaybackGate* gateOf(Navigator* navigator) {
    return PlaybackGate::of(navigator);
}
