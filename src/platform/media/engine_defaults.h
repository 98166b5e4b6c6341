#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// The options every engine instance of the program is made with, before a player's own
// (MediaPlayerOptions) are applied. Provider values (addresses, titles) reach the engine, so
// most of these are safety settings: the engine reads no configuration files, loads no scripts,
// runs no external program (the youtube-dl hook), binds no input and prints nothing, so that no
// value can make it run anything; and it reads nothing beside the streams. The rest suit the
// layer: it keeps an ended item's last picture, renders through the render API, and leaves the
// subtitle text to the view.
QList<std::pair<QByteArray, QByteArray>> engineDefaults();
