#pragma once

#include <QString>

// Puts every stand-in engine of the host back to an empty state, with a signed-in user and a
// frozen clock, so that each test starts from the same world.
namespace EngineFixture {

constexpr quint64 MyUid = 1000;

// Clears the engines, the bus, the tracker and the settings; signs in MyUid ("Me") and freezes
// the clock at 2026-03-02 09:00 local time.
void reset();

// A user the contacts engine knows, under that name.
void addUser(quint64 uid, const QString &name);

} // namespace EngineFixture
