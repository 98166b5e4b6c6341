#pragma once

#include <QFile>

// Why resident memory does not tell what the code holds here, or null where it does:
// AddressSanitizer keeps freed memory in quarantine, and only Linux has /proc to read it from
// (under Wine the bound would pass on a zero, after the slowest half minute of the Windows run).
#if defined(__SANITIZE_ADDRESS__)
constexpr const char* residentMemoryUntold = "freed memory stays resident under AddressSanitizer";
#elif !defined(Q_OS_LINUX)
constexpr const char* residentMemoryUntold = "resident memory is read from /proc, which is not here";
#else
constexpr const char* residentMemoryUntold = nullptr;
#endif

// The process's resident memory now, in MiB (0 where /proc does not tell).
inline double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}
