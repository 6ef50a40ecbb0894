#include "SurveyManager.h"

#include "ChatEngine.h"

using namespace KivEngine;

SurveyManager *SurveyManager::instance()
{
    static SurveyManager *manager = new SurveyManager;
    return manager;
}

SurveyManager::SurveyManager(QObject *parent)
    : QObject(parent)
{
}

QString SurveyManager::desc(int type) const
{
    return type == Name ? m_name : m_summary;
}

void SurveyManager::hide()
{
    ChatEngine::instance()->recorder().record(QStringLiteral("SurveyManager::hide"));
    const SessionPtr record = m_session;
    m_session.reset();
    if (record)
        emit ChatEngine::instance()->deleteSessions({record});
}

void SurveyManager::clearUnread()
{
    setUnreadCount(0);
}

SessionPtr SurveyManager::setSurvey(const QString &name, const QString &summary, uint time, uint unread)
{
    m_name = name;
    m_summary = summary;
    if (!m_session)
        m_session = std::make_shared<Session>(ClusterID(0, ClusterType::Questionnaire));
    m_session->setMsgTime(time);
    m_session->setMsgType(ChatMsgType::Survey);
    m_session->setUnreadCount(unread);
    emit surveyInfoChanged();
    return m_session;
}

void SurveyManager::setUnreadCount(uint unread)
{
    if (!m_session || m_session->unreadCount() == unread)
        return;
    m_session->setUnreadCount(unread);
    emit unreadCountChanged();
}

void SurveyManager::reset()
{
    m_session.reset();
    m_name.clear();
    m_summary.clear();
}
