#pragma once

#include <QString>

// A parental PIN as it is kept: never the digits, only a salted slow hash of them
// ("pbkdf2-sha256$<rounds>$<salt>$<key>", Base64), so that the preference file shows no PIN.
// Both calls take a noticeable moment by design: call them off the UI thread.
namespace PinHash {

// Four ASCII digits.
bool isPin(const QString& text);
// A new hash of `pin` with a fresh random salt.
QString make(const QString& pin);
// Whether `stored` has the form make() gives; a damaged value counts as no PIN at all.
bool wellFormed(const QString& stored);
// Whether `pin` is the PIN `stored` was made from; false for a damaged or foreign `stored`.
bool matches(const QString& pin, const QString& stored);

} // namespace PinHash
