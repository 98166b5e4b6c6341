/*
 * Works out the account's shown name and stream limit from the provider's sign-in answer, with
 * fallbacks for unusable values.
 */
#include "zelvo_session.h"

#include <algorithm>
#include <cstdint>

QString ZelvoSession::displayName() const {
    if (const auto* name = recordValue(m_userInfo, "username"); name && name->is_string()) {
        QString text = textForm(*name);
        // Trimming only tests for blankness: " Ann " is returned with its spaces.
        if (!text.trimmed().isEmpty())
            return text;
    }
    return m_credentials.username();
}

int ZelvoSession::streamBudget() const {
    const boost::json::value* given = recordValue(m_userInfo, "max_connections");
    qint64 budget = 0;
    if (given && given->is_int64())
        budget = given->as_int64();
    else if (given && given->is_uint64())
        budget = qint64(std::min<std::uint64_t>(given->as_uint64(), maximumStreamBudget));
    else if (given && given->is_string())
        budget = QString::fromUtf8(given->as_string().data(), qsizetype(given->as_string().size()))
                     .trimmed()
                     .toLongLong();
    // A budget still 0 here had no usable number: "abc" makes toLongLong return 0, giving 1, while
    // 250 gives 100.
    return budget < 1 ? 1 : int(std::min<qint64>(budget, maximumStreamBudget));
}
