/*
 * Turns each courseware call into one recorder entry, named after the method and holding the
 * arguments in order.
 */
#include "MemoryCoursewareMgr.h"

void MemoryCoursewareMgr::closePreview(quint64 shareId, quint64 shareUid, const QString &tip)
{
    m_recorder.record(QStringLiteral("closePreview"), {shareId, shareUid, tip});
}

void MemoryCoursewareMgr::previewFile(quint64 shareId, quint64 shareUid, const QString &fileName,
                                      const QString &localPath, const QString &content, const QString &extra)
{
    m_recorder.record(QStringLiteral("previewFile"), {shareId, shareUid, fileName, localPath, content, extra});
}

void MemoryCoursewareMgr::previewNoticeAttachment(quint64 originId, const QString &fileName, QWidget *window)
{
    // The window is reduced to a bool, so the entry holds no pointer that could outlive it.
    m_recorder.record(QStringLiteral("previewNoticeAttachment"), {originId, fileName, window != nullptr});
}

void MemoryCoursewareMgr::previewNoticeImages(const QList<QPair<quint64, QString>> &images, int index, QWidget *window)
{
    // The pairs are split into parallel lists: (7, a) and (9, b) become [7, 9] and [a, b], so
    // index fits both.
    QVariantList ids;
    QStringList names;
    for (const auto &image : images) {
        ids << image.first;
        names << image.second;
    }
    m_recorder.record(QStringLiteral("previewNoticeImages"), {ids, names, index, window != nullptr});
}
