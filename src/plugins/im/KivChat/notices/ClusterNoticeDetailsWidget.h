#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <QWidget>

// The window of one class notice's details: its text and files, and the read and confirm
// state of each student, with reminders and recall. It deletes itself when closed. Its content
// is not built yet: it names the notice it was opened for.
class KIVCHAT_EXPORT ClusterNoticeDetailsWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    // fromPage: where it was opened from (3: the host's to-do list).
    ClusterNoticeDetailsWidget(int fromPage, quint64 contentId, QWidget *parent = nullptr);

    int fromPage() const { return m_fromPage; }
    quint64 contentId() const { return m_contentId; }

signals:
    // The window closes (sent before it goes).
    void closedThis(qulonglong contentId);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int m_fromPage;
    quint64 m_contentId;
};
