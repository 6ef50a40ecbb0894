/*
 * Resolves the sound module's maker once and calls it for each output; a failed lookup stays null.
 */
#include "SoundOutput.h"

#include <KivCommonEngine/SideModule.h>

SoundOutput *SoundOutput::make()
{
    static const auto maker = reinterpret_cast<SoundOutputMaker>(SideModule::resolve(
        reinterpret_cast<const void *>(&SoundOutput::make), QStringLiteral("libKivCameraSound.so"),
        KIV_SOUND_OUTPUT_MAKER));
    return maker ? maker() : nullptr;
}
