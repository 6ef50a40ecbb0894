/*
 * Takes a class from the server's reply about its creation to the message posted in the chat.
 * onCreatePublicClassFinished reads the new ids, prepares the message and asks the server to add
 * the students; onAddClassStudentFinished posts the message once that second request has
 * succeeded. The chat, the message and the users to notify travel with the callbacks, not in
 * members, so the second step does not depend on what changes here meanwhile.
 */
#include "ChatPublicClass.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommonEngine/ClusterID.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivTransferEngine/WebProxyHelper.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivHttpResponseParser.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/kivmessagebox>

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QVector>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

// The composer becomes the QObject parent, so this object is deleted with it. The button is not
// taken over.
ChatPublicClass::ChatPublicClass(QWidget *composer, QPushButton *button)
    : QObject(composer)
    , m_composer(composer)
    , m_button(button)
{
}

void ChatPublicClass::onCreatePublicClassFinished(QByteArray replyJsonData, QVariant extra, int networkError,
                                                  int errorNo, QString errorJsonString)
{
    Q_UNUSED(errorJsonString)
    const ClusterID cid = extra.value<ClusterID>();
    if (cid.id() == 0)
        return;
    // Success needs both a networkError of 0 and an errorNo of 1; an errorNo of 0 counts as a
    // failure.
    if (networkError != 0 || errorNo != 1) {
        ThemeMessageBox<1>::warning(m_composer, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                    WebProxyError::convertCreatePublicClassError(networkError, errorNo),
                                    KivMessageBox::Ok, KivMessageBox::NoButton);
        // Creation ends here, so the button is given back for another try.
        m_button->setEnabled(true);
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(replyJsonData);
    if (!document.isObject()) {
        // Logs the length only, not the reply's content.
        qWarning() << "parser data error:" << "length" << replyJsonData.size();
        m_button->setEnabled(true);
        return;
    }
    // Each field is a text: a number reads as 0.
    const QJsonObject reply = document.object();
    // A missing field reads as 0 too: toString() of an undefined value is empty, and the
    // conversion of an empty text gives 0.
    const auto text = [&reply](const char *key) { return reply.value(QLatin1String(key)).toString(); };
    const quint64 schoolId = text("schoolId").toULongLong();
    const quint64 courseId = text("courseId").toULongLong();
    const quint64 lessonId = text("lessonId").toULongLong();
    const QString className = text("className");
    const qint64 startTime = text("startTime").toLongLong();
    const qint64 lessonLength = text("lessonLength").toLongLong();

    QVector<WebProxyEngine::_tagCourseStudentInfo> students;
    // The list is read when the reply arrives, so until then it must still hold the students
    // chosen for this class.
    for (const quint64 uid : m_publicClassStudents) {
        const UserInfoPtr user = ContactsEngine::instance()->userInfo(uid, 0);
        // A student without user info is left out of the add request but stays in
        // m_publicClassStudents, and so among the users the message is sent with.
        if (!user) {
            qInfo() << "can not find user info:" << uid;
            continue;
        }
        students.append({user->nickname, user->telephone, user->uid});
    }
    const CoreEngine *core = CoreEngine::instance();
    // The ids are written as strings because many JSON readers keep numbers as doubles, exact only
    // up to 2 to the power of 53. Start time and length stay numbers.
    const QJsonObject meeting{{QStringLiteral("SID"), QString::number(schoolId)},
                              {QStringLiteral("CourseId"), QString::number(courseId)},
                              {QStringLiteral("CID"), QString::number(lessonId)},
                              {QStringLiteral("TeacherUID"), QString::number(core->myUid())},
                              {QStringLiteral("TeacherName"), core->myNickname()},
                              {QStringLiteral("ClassName"), className},
                              {QStringLiteral("StartTime"), startTime},
                              {QStringLiteral("MeetingTimeLength"), lessonLength}};
    const QByteArray message = QJsonDocument(meeting).toJson(QJsonDocument::Compact);
    // Whom this class's message notifies: its students, then the user once.
    std::vector<quint64> uids = m_publicClassStudents;
    // With students 5 and 7, user 9 makes the list 5, 7, 9, while user 7 leaves it unchanged.
    if (std::find(uids.begin(), uids.end(), core->myUid()) == uids.end())
        uids.push_back(core->myUid());
    // The reply may come after the composer, and this object with it, is gone. The callbacks
    // therefore hold a QPointer and test it just before the call; a plain pointer would dangle.
    QPointer<ChatPublicClass> self(this);
    KivHttpManager::requestAddClassStudent(
        cid.toString(), schoolId, courseId, lessonId, WebProxyHelper::makeJson(students),
        [self, message, uids, extra](HandlerParam reply) {
            // Two callbacks are nested: the first gets the raw reply, the second the error codes
            // the parser found in it. Both capture copies, since the locals of this function are
            // gone by then.
            KivHttpResponseParser::parseRequestAddClassStudent(
                reply, [self, message, uids, extra](int networkError, int errorNo, const QString &errorString) {
                    if (self)
                        self->onAddClassStudentFinished(message, uids, extra, networkError, errorNo, errorString);
                });
        },
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

void ChatPublicClass::onAddClassStudentFinished(const QByteArray &message, const std::vector<quint64> &uids,
                                                QVariant extra, int networkError, int errorNo,
                                                QString errorJsonString)
{
    // extra is the same value the first step received, so both steps speak of the same chat.
    const ClusterID cid = extra.value<ClusterID>();
    if (cid.id() == 0)
        return;
    // The class itself already exists at this point. A failure here concerns only the adding of
    // students, and no message about the class is posted.
    if (networkError != 0 || errorNo != 1) {
        ThemeMessageBox<1>::warning(
            m_composer, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
            WebProxyError::convertAddClassStudentError(networkError, errorNo, errorJsonString), KivMessageBox::Ok,
            KivMessageBox::NoButton);
    } else {
        // The JSON built in the first step goes out unchanged, converted back from UTF-8 to a
        // string.
        ChatEngine::instance()->sendCustomMsg(int(ChatMsgType::Meeting), cid, QString::fromUtf8(message), QString(),
                                              uids, 0);
    }
    // Reached after the warning as well as after the message.
    m_button->setEnabled(true);
}
