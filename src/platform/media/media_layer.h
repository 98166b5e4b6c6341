#pragma once

// Prepares the process for the playback engine; call once after the application object exists
// and before any player is created.
void initialiseMediaLayer();
