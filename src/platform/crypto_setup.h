#pragma once

#include <QCoro/QCoroTask>

#include <functional>

// libgcrypt may be set up by one thread at a time: set up from two at once, it aborts the
// process ("called in non-operational state"). Two libraries of ours set it up: Debian's build
// of the playback engine pulls in an SSH library that does it as it is loaded, and the secret
// store's Secret Service client does it in its first calls. The engine loads on a worker thread
// while the secret store works on the UI thread, so the two are kept apart here: a worker's load
// waits until no secret-store call runs, and a secret-store call waits for a load that has begun.
// Where neither library uses it (Windows), the waits cost nothing.
namespace CryptoSetup {

// UI thread, before a call of the secret store: completes once no worker's load runs. The call
// then counts as running until `secretCallEnded` (after its last callback, not its time limit).
QCoro::Task<> secretCallBegins();
void secretCallEnded();

// Worker thread: runs `load` once no secret-store call runs, holding new ones back meanwhile.
// Gives up without running it once `abandon` was called (the process is ending).
void runLoad(const std::function<void()>& load);
void abandon();

} // namespace CryptoSetup
