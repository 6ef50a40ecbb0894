#pragma once

#include "kivcommon_export.h"

#include <QString>
#include <QWidget>

// Stand-in of the host's preview window of a local micro-lecture draft: a plain window that
// shows what it was given. The user's three buttons are played by clickClose, clickComplete
// and clickContinue (a test or the demo); each emits its signal.
class KIVCOMMON_EXPORT MicrolecturePreviewWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MicrolecturePreviewWidget(bool embedded, QWidget *parent = nullptr);

    void setMicrolectureInfo(int id, int duration, int collectionId, const QString &collectionName,
                             const QString &videoPath, const QString &kivdbPath, bool canContinue);

    int draftId() const { return m_id; }
    int duration() const { return m_duration; }
    int collectionId() const { return m_collectionId; }
    QString collectionName() const { return m_collectionName; }
    QString videoPath() const { return m_videoPath; }
    QString kivdbPath() const { return m_kivdbPath; }
    bool canContinue() const { return m_canContinue; }

    // The user's buttons; continuing is refused (false) when the draft may not be continued.
    void clickClose();
    void clickComplete();
    bool clickContinue();

signals:
    void closeBtnClicked();
    void completeRecord();
    void continueRecording();

private:
    int m_id = 0;
    int m_duration = 0;
    int m_collectionId = 0;
    QString m_collectionName;
    QString m_videoPath;
    QString m_kivdbPath;
    bool m_canContinue = false;
};
