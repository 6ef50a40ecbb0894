#pragma once

#include <QString>

class QObject;

// Where a system playback's sound goes. Qt Multimedia and the sound server's libraries it
// brings take milliseconds to load, and most runs play nothing: the output lives in a module of
// its own (KivCameraSound) that the first playback loads (SoundOutput::make).
class SoundOutput
{
public:
    virtual ~SoundOutput() = default;

    virtual void setFile(const QString &path) = 0;
    virtual void setPosition(qint64 positionMs) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    // A new output from the module, or null (and a warning) when it cannot be loaded: the
    // playback then goes on silently.
    static SoundOutput *make();
};

// The module's maker, by this name.
using SoundOutputMaker = SoundOutput *(*)();
#define KIV_SOUND_OUTPUT_MAKER "kivMakeSoundOutput"
