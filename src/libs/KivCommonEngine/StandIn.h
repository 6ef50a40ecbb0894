#pragma once

#include "kivcommonengine_export.h"

#include <functional>

class QObject;

// What every stand-in of the host's singletons shares: it lives in the application's thread,
// whichever thread first asks for it, and it can be put back to its empty state, so that one
// test never sees what another left behind.
namespace StandIn {

// Moves a singleton that has just been made to the application's thread and registers what
// empties it. Called once, from the singleton's constructor.
KIVCOMMONENGINE_EXPORT void adopt(QObject *singleton, std::function<void()> reset);
// Registers what empties state that is not a QObject (caches, per-name instances).
KIVCOMMONENGINE_EXPORT void onReset(std::function<void()> reset);
// Empties every stand-in made so far, in the order they were made. Test fixtures only.
KIVCOMMONENGINE_EXPORT void resetAll();

} // namespace StandIn
