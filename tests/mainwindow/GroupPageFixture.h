#pragma once

#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivCommonEngine/ClusterID.h>

#include <QString>
#include <QStringList>

#include <memory>

class LMSWebWidget;
class QAbstractButton;

// A group page over a course and a group of school 31 (MainWindowFixture's school), shown, with
// the user in the role a case asks for, and what the page's tabs and web views show.
namespace GroupPageFixture {

const KivEngine::ClusterID Class(801, KivEngine::ClusterType::Course);
const KivEngine::ClusterID Club(802, KivEngine::ClusterType::Group);
constexpr quint64 Teacher = 2103;
constexpr quint64 School = 31;
constexpr int NotMember = -1;

// The cluster with its teacher (the owner unless given) and a student; the user with the
// lesson role (NotMember: none) and the member identity.
void addClass(const KivEngine::ClusterID &id, int myLessonRole, int myIdentity = 0, quint64 owner = Teacher);

class GroupPage
{
public:
    explicit GroupPage(bool detachCopy = false);
    ~GroupPage();
    GroupPage(const GroupPage &) = delete;
    GroupPage &operator=(const GroupPage &) = delete;

    GroupChatWidget *widget() const { return m_page.get(); }
    // chatWith, and the turn after it.
    void open(const KivEngine::ClusterID &id);
    QAbstractButton *button(const char *name) const;
    // The tab buttons checked, by name.
    QStringList checkedTabs() const;
    // The class of the page the stack shows.
    QString shownPage() const;
    // The LMS course tab's view and the score tab's view, null while not made.
    LMSWebWidget *lmsView() const;
    LMSWebWidget *scoreView() const;

private:
    std::unique_ptr<GroupChatWidget> m_page;
};

} // namespace GroupPageFixture
