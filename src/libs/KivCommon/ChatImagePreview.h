#pragma once

#include "kivcommon_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivCommonEngine/ChatMsg.h>

#include <QString>
#include <QWidget>

class QLabel;

// The host's image viewer: a window of its own that shows a message's picture (the cached
// full-size picture, else its thumbnail). The stand-in records what it loaded ("load": message
// id, the file shown).
class KIVCOMMON_EXPORT ChatImagePreview : public QWidget
{
    Q_OBJECT
public:
    explicit ChatImagePreview(QWidget *parent = nullptr);

    void load(const KivEngine::ChatMsgPtr &msg);
    // The file shown; empty before a load or when the message has no picture on disk.
    QString shownFile() const { return m_file; }

    static CallRecorder &recorder();

private:
    QLabel *m_picture = nullptr;
    QString m_file;
};
