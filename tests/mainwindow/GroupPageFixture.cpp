/*
 * Seeds a class or group into the contacts and chat engines, then shows a group page by itself and
 * reads back what it displays. A case calls addClass with the user's role, builds a GroupPage and
 * switches it to a conversation with open(). The queries search the widget tree afresh at each
 * call, so they tell the state at that moment and keep no pointers.
 */
#include "GroupPageFixture.h"

#include "ClusterBuilder.h"
#include "EngineFixture.h"
#include "MessageModelFixture.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCourse/LMSCourseWidget.h>
#include <KivCourse/LMSWebWidget.h>

#include <QAbstractButton>
#include <QStackedWidget>
#include <QtTest>

using namespace KivEngine;

namespace GroupPageFixture {

void addClass(const ClusterID &id, int myLessonRole, int myIdentity, quint64 owner)
{
    ClusterBuilder info(id);
    info.named(QStringLiteral("Class 8A")).school(School).owner(owner).settings();
    info.member(Teacher, ClusterMemberInfo::Teacher).member(MessageModelFixture::Peer, ClusterMemberInfo::Student);
    // A role of 0 still makes the user a member; just -1 leaves them out of the member list.
    if (myLessonRole != NotMember) {
        ClusterMemberInfo me(EngineFixture::MyUid);
        me.lessonIdentity = myLessonRole;
        me.identity = myIdentity;
        info.member(me);
    }
    ContactsEngine::instance()->addCluster(info);
    ChatEngine::instance()->addSession(Session(id));
}

GroupPage::GroupPage(bool detachCopy)
    : m_page(std::make_unique<GroupChatWidget>(nullptr, detachCopy))
{
    m_page->resize(900, 700);
    m_page->show();
    if (!QTest::qWaitForWindowExposed(m_page.get()))
        qWarning() << "the group page was not shown";
}

GroupPage::~GroupPage()
{
    // Reset by hand so that the page is gone before settle() runs. Left to the member's own
    // destruction, it would go after the settling.
    m_page.reset();
    MessageModelFixture::settle();
}

void GroupPage::open(const ClusterID &id)
{
    m_page->chatWith(id, false, false);
    MessageModelFixture::settle();
}

QAbstractButton *GroupPage::button(const char *name) const
{
    return m_page->findChild<QAbstractButton *>(QString::fromLatin1(name));
}

QStringList GroupPage::checkedTabs() const
{
    QStringList out;
    for (const char *name : {"btnChat", "btnTeachPlan", "btnLMS", "btnCourse", "btnScore", "btnHomepage", "btnFile"}) {
        // The result follows this list's order, not the order of clicks. Each name must match a
        // button of the page, since the lookup's result is used without a null test.
        if (button(name)->isChecked())
            out << QString::fromLatin1(name);
    }
    return out;
}

QString GroupPage::shownPage() const
{
    const QWidget *shown = m_page->findChild<QStackedWidget *>()->currentWidget();
    return shown ? QString::fromLatin1(shown->metaObject()->className()) : QString();
}

LMSWebWidget *GroupPage::lmsView() const
{
    for (LMSCourseWidget *course : m_page->findChildren<LMSCourseWidget *>()) {
        if (course->isLmsCourse())
            return course->getLMSWebWidget();
    }
    return nullptr;
}

LMSWebWidget *GroupPage::scoreView() const
{
    for (LMSWebWidget *view : m_page->findChildren<LMSWebWidget *>()) {
        // Both tabs use the same view class, so the parent tells them apart: a view directly
        // inside a course widget belongs to a course tab and is passed over.
        if (!qobject_cast<LMSCourseWidget *>(view->parentWidget()))
            return view;
    }
    return nullptr;
}

} // namespace GroupPageFixture
