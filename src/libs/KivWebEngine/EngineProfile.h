#pragma once

class EngineRequestBlocker;
class QWebEngineProfile;

// The one profile of every engine view: kept in memory only (no cookies, cache or history on
// disk), made with the engine's environment on the first view and kept for the run.
class EngineProfile
{
public:
    static QWebEngineProfile *profile();
    // Whether every request of the profile's pages fails.
    static void setLoadsFail(bool fail);

private:
    // What the engine needs of its surroundings, before it starts.
    static void prepareEnvironment();
    static EngineRequestBlocker *blocker();
};
