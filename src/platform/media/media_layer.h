#pragma once

#include "player_failure.h"

#include <QString>
#include <QtGlobal>

// Prepares the process for the playback engine; call once after the application object exists
// and before any player is created.
void initialiseMediaLayer();
// Where live channels' buffers are kept: a folder of their own in the cache folder.
QString liveBufferFolder();
// Loads the engine's library and makes the process's silent instance, once; a caller that comes
// while another thread does it waits. Every player is made after it.
void prepareMediaEngine();
// The same on a thread of its own, for a program whose window is on screen: the first player
// then finds the engine ready.
void prepareMediaEngineInBackground();

// The decoder library reports its network failures (an HTTP status, a connection refused or
// cut) through one engine instance per process, not the player's own; they are read only to
// tell a user why a stream failed, and nothing of them is kept or shown. One stream opens at a
// time, so what comes after a player's mark is that player's.
quint64 networkMessageMark();
// What the messages after `mark` tell of a failure (the latest that tells anything).
PlayerFailure networkFailureSince(quint64 mark);
