#pragma once

#include "kivcommon_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

class QCheckBox;
class QListWidget;
class QWidget;

// The host's contact and member picker: a list of the user's contacts to tick, with OK and
// Cancel. The stand-in lists the other party of every one-to-one conversation the contacts
// engine holds (by name); the tool goes with its widget.
class KIVCOMMON_EXPORT ContactsSelectViewModel : public QObject
{
    Q_OBJECT
public:
    // selectModel and flag are the host's choice of what may be picked; clusterId narrows the
    // list to a conversation's members in the host (the stand-in keeps it only).
    static ContactsSelectViewModel *createContactsSelectTool(int selectModel, const QString &clusterId,
                                                             QWidget *parent, bool flag);

    int selectModel() const { return m_selectModel; }
    QString clusterId() const { return m_clusterId; }
    QWidget *getContactsSelectWidget();
    // The ticked users, in the list's order.
    std::vector<quint64> getSelectedUsers() const;

    // At most this many users may be ticked (0: no limit); a tick beyond it is refused.
    void setMaxChecked(int max);
    int maxChecked() const { return m_maxChecked; }
    // OK may be pressed with nobody ticked (otherwise it waits for a tick).
    void enabledOkBtnSelectNone();
    bool isOkEnabled() const;
    // The users ticked when the picker opens (those it does not list are kept out).
    void setCheckedUsers(const std::vector<quint64> &uids);
    // The host's invitation mode (users already invited may be unticked); the stand-in keeps it.
    void setInvitationModelSelectingCheck(bool on) { m_invitationCheck = on; }
    bool invitationModelSelectingCheck() const { return m_invitationCheck; }

    // ---- What the user does on the picker (tests, demo) ----
    // Ticks these users (others are unticked); false, and nothing changed, when one of them is
    // not listed or they are more than the limit.
    bool selectUsers(const std::vector<quint64> &uids);
    void clickOk();
    void clickCancel();

    // ---- The members of one conversation (model 4) ----
    // The candidates are these members of the conversation (under their names there), in place
    // of the contacts; clearSingleUsers empties the list.
    void setSingleUsers(const std::vector<quint64> &uids, const KivEngine::ClusterID &cluster);
    void clearSingleUsers();
    std::vector<quint64> singleUsers() const { return m_singleUsers; }
    // The course the candidates belong to; the stand-in keeps it.
    void setSingleCourseId(quint64 courseId) { m_singleCourseId = courseId; }
    quint64 singleCourseId() const { return m_singleCourseId; }
    // The candidates ticked when the picker opens.
    void setCheckedSingleUsers(const std::vector<quint64> &uids) { setCheckedUsers(uids); }
    // Whether "everyone" may be chosen, whether it is chosen when the picker opens, and
    // whether it is chosen now.
    void setAllowSelectAll(bool allow);
    bool allowSelectAll() const { return m_allowSelectAll; }
    void setCheckedSelectAll(bool checked);
    bool isSelectedAll() const;
    // What the user does: chooses everyone (every candidate ticked) or not; false, and nothing
    // changed, when everyone may not be chosen.
    bool selectAll(bool on);
    // ---- Classes ----
    // The selection model that lists the classes the contacts engine holds (course and group
    // conversations, by name) in place of contacts.
    static constexpr int ClassSelectModel = 8;
    // The classes ticked when the picker opens (those it does not list are kept out).
    void setCheckedContacts(const QList<KivEngine::ClusterID> &ids);
    // The ticked classes, in the list's order.
    QList<KivEngine::ClusterID> getSelectedContacts() const;
    // What the user does: ticks these classes (others are unticked); false, and nothing
    // changed, when one of them is not listed or they are more than the limit.
    bool selectContacts(const QList<KivEngine::ClusterID> &ids);

signals:
    void okBtnClicked();
    void cancelBtnClicked();

private:
    ContactsSelectViewModel(int selectModel, const QString &clusterId, QWidget *parent);

    int m_selectModel = 0;
    QString m_clusterId;
    QPointer<QWidget> m_widget;
    QListWidget *m_list = nullptr;
    int m_maxChecked = 0;
    bool m_okWithNone = false;
    bool m_invitationCheck = false;
    std::vector<quint64> m_initial;
    void fillList();
    std::vector<quint64> m_singleUsers;
    KivEngine::ClusterID m_singleCluster;
    bool m_hasSingleUsers = false;
    quint64 m_singleCourseId = 0;
    bool m_allowSelectAll = false;
    bool m_selectAllAtStart = false;
    QCheckBox *m_selectAll = nullptr;
    QList<KivEngine::ClusterID> m_initialClasses;
};
