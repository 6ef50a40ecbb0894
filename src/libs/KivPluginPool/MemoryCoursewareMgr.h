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

    CallRecorder &recorder() { return m_recorder; }

private:
    CallRecorder m_recorder;
};
