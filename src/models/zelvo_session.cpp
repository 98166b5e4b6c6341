/*
 * Reads the sign-in record to name a session's account.
 */
#include "zelvo_session.h"

QString ZelvoSession::displayName() const {
    if (const auto* name = recordValue(m_userInfo, "username"); name && name->is_string()) {
        QString text = textForm(*name);
        // Trimmed only for this test; " Ann " is returned with its spaces.
        if (!text.trimmed().isEmpty())
            return text;
    }
    return m_credentials.username();
}
