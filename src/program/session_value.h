#pragma once

#include "zelvo_session.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

// The signed-in session as pages hand it to one another: a QML value type, cheap to copy, that
// shares one immutable ZelvoSession.
class SessionValue {
    Q_GADGET
    QML_VALUE_TYPE(zelvoSession)
    Q_PROPERTY(QString displayName READ displayName CONSTANT)
public:
    SessionValue() = default;
    explicit SessionValue(ZelvoSession session)
        : m_session(std::make_shared<const ZelvoSession>(std::move(session))) {}

    bool isValid() const { return bool(m_session); }
    // Only for a valid value.
    const ZelvoSession& session() const { return *m_session; }
    QString displayName() const { return m_session ? m_session->displayName() : QString(); }

    bool operator==(const SessionValue& other) const { return m_session == other.m_session; }

private:
    std::shared_ptr<const ZelvoSession> m_session;
};
