#pragma once

#include "kivcommonengine_export.h"

#include "CallRecorder.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>

// Stand-in of the host's media store: the voice data of voice messages, by their audio id, as
// the host keeps what the server delivered.
class KIVCOMMONENGINE_EXPORT MediaManager
{
public:
    static MediaManager &instance();

    // The bytes of the voice message (an AAC file); empty when the store does not have them.
    QByteArray queryChatVoice(const QString &audioId) const;

    // ---- Feeding the stand-in (tests, demo) ----
    void addChatVoice(const QString &audioId, const QByteArray &data);
    CallRecorder &recorder() { return m_recorder; }
    void reset();

private:
    MediaManager();

    mutable QMutex m_mutex;
    QHash<QString, QByteArray> m_voices;
    mutable CallRecorder m_recorder;
};
