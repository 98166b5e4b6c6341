#pragma once

#include <QString>

// A place in a stream or a length as players show it: "12:34", or "1:02:03" past an hour;
// whole seconds, rounded down, never negative.
QString playTime(double seconds);
