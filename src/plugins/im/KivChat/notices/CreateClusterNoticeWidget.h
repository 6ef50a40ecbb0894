#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

// The class-notice editor window: writes and publishes a new notice to a class, or edits a
// published one. It deletes itself when closed. Its form is not built yet: it names what it
// was opened for.
class KIVCHAT_EXPORT CreateClusterNoticeWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    CreateClusterNoticeWidget(bool isEdit, quint64 contentId, const KivEngine::ClusterID &target,
                              QWidget *parent = nullptr);

    bool isEdit() const { return m_isEdit; }
    quint64 contentId() const { return m_contentId; }
    KivEngine::ClusterID target() const { return m_target; }

private:
    bool m_isEdit;
    quint64 m_contentId;
    KivEngine::ClusterID m_target;
};
