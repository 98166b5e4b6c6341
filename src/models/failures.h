#pragma once

#include <QString>

#include <exception>
#include <string>

// Failures travel as exceptions. Every failure a page may show carries its text ready to show;
// none of these texts may ever contain a request or playback address (the password is in it).
class ZelvoFailure : public std::exception {
public:
    explicit ZelvoFailure(QString text) : m_text(std::move(text)), m_utf8(m_text.toStdString()) {}
    const QString& text() const noexcept { return m_text; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_text;
    std::string m_utf8;
};

// An answer that cannot be read: bytes outside its character set, or text that is not JSON;
// also an address that cannot be built.
class FormatFailure : public ZelvoFailure {
public:
    using ZelvoFailure::ZelvoFailure;
};

// The whole exchange outlasted its time limit.
class TimeoutFailure : public ZelvoFailure {
public:
    using ZelvoFailure::ZelvoFailure;
};

// No HTTP answer at all: refused connection, unknown host, reset, closed client, ...
class TransportFailure : public ZelvoFailure {
public:
    using ZelvoFailure::ZelvoFailure;
};

// The request was cut short because its client closed (the page that owns it is going): no
// failure to show, and nothing that was to follow it may go on.
class CancelledFailure : public ZelvoFailure {
public:
    using ZelvoFailure::ZelvoFailure;
};

// The preference store or the system's secret store could not be read or written.
class StorageFailure : public ZelvoFailure {
public:
    using ZelvoFailure::ZelvoFailure;
};

// The system's secret store in particular: a caller that tells the user what was kept apart
// from the preferences needs to know which of the two failed.
class SecretStoreFailure : public StorageFailure {
public:
    using StorageFailure::StorageFailure;
};

// The text a page shows for a failure: our own failures carry it; anything else shows its
// own description.
QString failureText(const std::exception& failure);
QString failureText(std::exception_ptr failure);
