/*
 * Turns a failure into the text to show; the pointer form rethrows to regain the type, so it needs
 * a non-null pointer.
 */
#include "failures.h"

QString failureText(const std::exception& failure) {
    if (const auto* own = dynamic_cast<const ZelvoFailure*>(&failure))
        return own->text();
    return QString::fromUtf8(failure.what());
}

QString failureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return failureText(e);
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}
