#include "MemoryCoursewareMgr.h"

void MemoryCoursewareMgr::closePreview(quint64 shareId, quint64 shareUid, const QString &tip)
{
    m_recorder.record(QStringLiteral("closePreview"), {shareId, shareUid, tip});
}
