#pragma once

#include "kivpluginpool_export.h"

#include <KivCommonEngine/CallRecorder.h>
#include <KivUtils/ICoursewareMgr.h>

// A courseware manager that only records what it was asked, for the demo host and tests.
class KIVPLUGINPOOL_EXPORT MemoryCoursewareMgr : public ICoursewareMgr
{
    Q_OBJECT
public:
    using ICoursewareMgr::ICoursewareMgr;

    void previewFile(quint64 shareId, quint64 shareUid, const QString &fileName, const QString &localPath,
                     const QString &content, const QString &extra) override;
    void closePreview(quint64 shareId, quint64 shareUid, const QString &tip) override;
    // Recorded with the id, the name and whether a window was given.
    void previewNoticeAttachment(quint64 originId, const QString &fileName, QWidget *window) override;
    // Recorded with the ids, the names, the index and whether a window was given.
    void previewNoticeImages(const QList<QPair<quint64, QString>> &images, int index, QWidget *window) override;

    CallRecorder &recorder() { return m_recorder; }

private:
    CallRecorder m_recorder;
};
