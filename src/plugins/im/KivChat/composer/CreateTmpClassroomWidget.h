#pragma once

#include "kivchat_export.h"

#include "composer/TmpClassroomModeInfo.h"

#include <KivCommonEngine/ClusterID.h>

#include <QWidget>

#include <vector>

class CustomCombox;
class KivBaseLineEdit;
class KivSearchLineEdit;
class QPushButton;

// The form of a temporary classroom in a course conversation: its name (a default with its
// length in minutes) and whom its release text invites, picked from the conversation's
// members. It makes no request: the composer reads it after Create.
class KIVCHAT_EXPORT CreateTmpClassroomWidget : public QWidget
{
    Q_OBJECT
public:
    // The longest name and the most members to invite.
    static constexpr int NameMaxLength = 40;
    static constexpr int MaxMembers = 50;

    CreateTmpClassroomWidget(const KivEngine::ClusterID &cid, int classroomTimeLength, QWidget *parent = nullptr);

    // The form keeps nothing of the modes; the composer hands them over as the host does.
    void setModeInfo(int mode, const TmpClassroomModeInfo &info);
    // The default name, with the length in whole minutes; also the dialog's title.
    QString getTitleText() const;
    // The name typed, simplified.
    QString getClassroomName() const;
    std::vector<quint64> getSelectedMembers() const { return m_members; }
    bool isReleaseToAll() const { return m_releaseToAll; }

signals:
    void clickBtnOk();
    void clickBtnCancel();

public slots:
    // Opens the member picker over the conversation's members (never the user).
    void createContactsSelectWidget();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showSummary();

    KivSearchLineEdit *m_nameEdit = nullptr;
    CustomCombox *m_memberBox = nullptr;
    KivBaseLineEdit *m_memberEdit = nullptr;
    QPushButton *m_btnCreate = nullptr;
    QPushButton *m_btnCancel = nullptr;
    std::vector<quint64> m_members;
    KivEngine::ClusterID m_clusterID;
    bool m_releaseToAll = false;
    int m_classroomTimeLength = 0;
};
