#pragma once

// What the notice details window's test programs share: a school of classes the user teaches,
// studies in or audits, the loopback notices service, and windows opened as the messages page
// opens them, with a model tester on each of their lists.
#include "IdTexts.h"

#include <KivChat/notices/ClusterNoticeDetailsWidget.h>
#include <KivCommonEngine/ChatMsg.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivLoopbackHttp/LoopbackClassNotices.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>

#include <QAbstractItemModelTester>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QtDebug>

#include <memory>
#include <vector>

class NoticeStudentListModel;

namespace NoticeDetailsTesting {

using namespace KivEngine;

constexpr quint64 School = 41;
const ClusterID Taught(601, ClusterType::Course);   // the user owns it
const ClusterID Studied(602, ClusterType::Course);  // the user is a student there
const ClusterID Audited(603, ClusterType::Course);  // the user audits it
const ClusterID Grouped(604, ClusterType::Group);   // a group the user teaches
constexpr quint64 Publisher = 3000;
constexpr quint64 Amara = 2001;
constexpr quint64 Ben = 2002;
constexpr quint64 Chen = 2003;
constexpr quint64 Dara = 2004;  // a teacher of the owner's class
constexpr quint64 Eli = 2005;   // has left the owner's class (status 255)
constexpr quint64 Gone = 2009;  // no longer a member at all
const ClusterID Shared(606, ClusterType::Course);   // its owner has a student identity
const ClusterID Alone(607, ClusterType::Course);    // no teacher at all

ClusterMemberInfo left(quint64 uid);
void addSchool();
QString labelText(QWidget *window, const QString &name);
QPushButton *tab(QWidget *window, const QString &name);
QPushButton *greenButton(QWidget *window, const QString &barName);
// Whether the part shows while the window does (isVisible needs the whole chain shown).
bool shows(QWidget *window, const QString &name);
int listPage(QWidget *window);
int mainPage(QWidget *window);
int spinningOverlays(QWidget *window);
QStringList popupTexts();
QStringList operations();
QList<quint64> uidsOf(NoticeStudentListModel *model);
// The class-notice message of the notice in its class's conversation.
ChatMsgPtr addNoticeMessage(const ClusterID &id, quint64 contentId, int noRevoke = 0);
// The converted text of a failed notice request, as the transfer library words it.
QString noticeError(int errorNo);
// Seconds of a local time on the fixture's day, 2026-03-02.
qint64 at(int year, int month, int day, int hour, int minute);

template <typename T>
T *part(QWidget *window, const QString &name)
{
    T *found = window->findChild<T *>(name);
    if (!found)
        qWarning() << "no part" << name;
    return found;
}

} // namespace NoticeDetailsTesting

// The base of the test classes; their initTestCase, init and cleanup call setUpCase, setUp and
// tearDown.
class NoticeDetailsTest : public QObject
{
protected:
    void setUpCase();
    void setUp();
    void tearDown();

    // A window opened as the messages page opens it, shown, once its first reply is in.
    ClusterNoticeDetailsWidget *open(quint64 contentId, int fromPage = 0);
    void waitForReply(ClusterNoticeDetailsWidget *window);
    void addNotice(quint64 contentId, const KivEngine::ClusterID &id, int isConfirm, const QList<quint64> &confirmed,
                   const QList<quint64> &unconfirmed, const QString &title = QString(), int links = 0);

    IdTexts m_texts;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<LoopbackClassNotices> m_notices;
    QList<QPointer<ClusterNoticeDetailsWidget>> m_windows;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};
