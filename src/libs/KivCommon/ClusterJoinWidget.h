#pragma once

#include "kivcommon_export.h"

#include <QWidget>

#include <vector>

class QListWidget;
class QTabWidget;

// The host's member picker of a class or group: tabs of ways to add people (contacts, an
// invitation link, phone numbers), with Add, Cancel and a way to the class management. The
// stand-in's contacts tab lists the other party of every one-to-one conversation the contacts
// engine holds and the users set disabled; disabled users show ticked and cannot be picked.
class KIVCOMMON_EXPORT ClusterJoinWidget : public QWidget
{
    Q_OBJECT
public:
    enum Tab : int {
        ContactsTab = 0,
        LinkTab = 1,
        PhoneTab = 2
    };

    // flag, flag2 and flag3 are the host's choices of look; isAccess says whether anyone may
    // join by the link; role is the user's (0 owner, 1 teacher, 2 other). The stand-in keeps them.
    ClusterJoinWidget(quint64 schoolId, quint64 courseId, bool flag, bool isAccess, int role, QWidget *parent,
                      bool flag2, bool flag3);

    quint64 schoolId() const { return m_schoolId; }
    quint64 courseId() const { return m_courseId; }
    bool isAccess() const { return m_isAccess; }
    int role() const { return m_role; }

    void setTabWidgetIndex(int index);
    // The tab shown.
    int currentIndex() const;
    // Users who cannot be picked (the members already in).
    void setDisableUsers(const std::vector<quint64> &uids);
    std::vector<quint64> disabledUsers() const { return m_disabled; }
    // The users picked, in the list's order.
    std::vector<quint64> getSelectedUsers() const;

    // ---- What the user does (tests, demo) ----
    // Ticks these users (others are unticked); false, and nothing changed, when one of them is
    // not listed or is disabled.
    bool selectUsers(const std::vector<quint64> &uids);
    // A click on a tab (an index out of range changes nothing).
    void chooseTab(int index);
    void clickAdd();
    void clickCancel();
    void clickGoToManagement();

signals:
    void signalAccept();
    void signalReject();
    void onGoToOpenBtnChicked();

private:
    void fillContacts();
    void click(const char *name);

    quint64 m_schoolId = 0;
    quint64 m_courseId = 0;
    bool m_isAccess = false;
    int m_role = 2;
    std::vector<quint64> m_disabled;
    QTabWidget *m_tabs = nullptr;
    QListWidget *m_contacts = nullptr;
};
