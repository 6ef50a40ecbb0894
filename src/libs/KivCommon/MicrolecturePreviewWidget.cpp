/*
 * Keeps the values of one draft for its getters and turns the three click methods into signals;
 * acting on them, closing included, is left to whoever is connected.
 */
#include "MicrolecturePreviewWidget.h"

// Qt::Window keeps it a window of its own even with a parent; embedded, it sits inside the parent.
MicrolecturePreviewWidget::MicrolecturePreviewWidget(bool embedded, QWidget *parent)
    : QWidget(parent, embedded ? Qt::Widget : Qt::Window)
{
    setObjectName(QStringLiteral("MicrolecturePreviewWidget"));
    resize(960, 600);
}

void MicrolecturePreviewWidget::setMicrolectureInfo(int id, int duration, int collectionId,
                                                    const QString &collectionName, const QString &videoPath,
                                                    const QString &kivdbPath, bool canContinue)
{
    m_id = id;
    m_duration = duration;
    m_collectionId = collectionId;
    m_collectionName = collectionName;
    m_videoPath = videoPath;
    m_kivdbPath = kivdbPath;
    m_canContinue = canContinue;
}

void MicrolecturePreviewWidget::clickClose()
{
    emit closeBtnClicked();
}

void MicrolecturePreviewWidget::clickComplete()
{
    emit completeRecord();
}

bool MicrolecturePreviewWidget::clickContinue()
{
    // False until setMicrolectureInfo allows it, so a fresh widget refuses and emits nothing.
    if (!m_canContinue)
        return false;
    emit continueRecording();
    return true;
}
