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
