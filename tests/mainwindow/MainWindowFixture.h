#pragma once

#include "MessageModelFixture.h"

#include <KivChat/mainwindow/messagemainwidget.h>
#include <KivCommonEngine/ClusterID.h>

#include <QAbstractItemModelTester>
#include <QList>
#include <QPair>
#include <QStringList>

#include <memory>

class ChatTextEdit;

// The messages page over the school of the message-model fixture, with the conversations of
// every page kind the chat engine lists.
namespace MainWindowFixture {

using Shown = MessageMainWidget::ActiveItem;

const KivEngine::ClusterID Assistant(9000, KivEngine::ClusterType::Assistant);
const KivEngine::ClusterID Questionnaire(0, KivEngine::ClusterType::Questionnaire);
const KivEngine::ClusterID SchoolTeacher(2102, KivEngine::ClusterType::SchoolTeacher);
const KivEngine::ClusterID SingleLesson(703, KivEngine::ClusterType::SingleLessonCourse);

// The school, with texts 10001-10003 in Group and 10001-10002 in OtherGroup.
void addSchool();
// A conversation both engines know, school 31, with the members in their lesson roles.
void addConversation(const KivEngine::ClusterID &id, const QString &name, quint64 owner, bool friendly,
                     const QList<QPair<quint64, int>> &members);
// What a click on the conversation's row sends over the host bus.
void open(const KivEngine::ClusterID &id);

// The messages page as the host shows it, 1200 x 800.
class MainPage
{
public:
    MainPage();
    ~MainPage();
    MainPage(const MainPage &) = delete;
    MainPage &operator=(const MainPage &) = delete;

    MessageMainWidget *widget() const { return m_main.get(); }
    template<typename T>
    T *page() const
    {
        return m_main->findChild<T *>();
    }
    // The composer's editor of the page shown.
    ChatTextEdit *editor() const;
    // The conversation the one-to-one, group and assistant pages name ("" for none or a page
    // not made).
    QStringList named() const;

private:
    std::unique_ptr<MessageMainWidget> m_main;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

} // namespace MainWindowFixture
