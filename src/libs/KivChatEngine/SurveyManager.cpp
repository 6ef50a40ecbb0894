/*
 * Keeps one questionnaire conversation with its texts and tells ChatEngine when it appears,
 * changes or is hidden. Whether m_session is null decides the path: setSurvey creates and adds a
 * record or updates the present one, and hide drops it.
 */
#include "SurveyManager.h"

#include <KivCommonEngine/StandIn.h>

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
    StandIn::adopt(this, [this]() { reset(); });
}

QString SurveyManager::desc(int type) const
{
    switch (type) {
    case Name:
        return m_name;
    case ButtonLabel:
        return m_buttonLabel;
    default:
        return m_summary;
    }
}

QString SurveyManager::getSurveyInfo(int type) const
{
    switch (type) {
    case CardText:
        return m_cardText;
    case ButtonLabel:
        return m_buttonLabel;
    case Address:
        return m_address;
    case PictureId:
        return m_pictureId;
    // Types without a case here go on to desc, whose own default is the summary: 0 gives the name,
    // 1 the summary, and an unknown 9 also the summary.
    default:
        return desc(type);
    }
}

void SurveyManager::setCard(const QString &text, const QString &buttonLabel, const QString &address,
                            const QString &pictureId)
{
    m_cardText = text;
    m_buttonLabel = buttonLabel;
    m_address = address;
    m_pictureId = pictureId;
    emit surveyInfoChanged();
}

void SurveyManager::hide()
{
    ChatEngine::instance()->recorder().record(QStringLiteral("SurveyManager::hide"));
    // The copy keeps the record alive for the signal while session() already returns null; a
    // second hide finds null and emits nothing.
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
    // Taken before the record is made, since afterwards m_session no longer tells a new
    // conversation from a changed one.
    const bool added = !m_session;
    if (added)
        m_session = std::make_shared<Session>(ClusterID(0, ClusterType::Questionnaire));
    m_session->setMsgTime(time);
    m_session->setMsgType(ChatMsgType::Survey);
    m_session->setUnreadCount(unread);
    // A local copy, so the record announced and returned stays valid even if a slot clears
    // m_session.
    const SessionPtr record = m_session;
    emit surveyInfoChanged();
    // The questionnaire is a conversation of the chat engine's list.
    if (added)
        emit ChatEngine::instance()->addSessions({record});
    else
        emit ChatEngine::instance()->updateSessions({record});
    return record;
}

void SurveyManager::setUnreadCount(uint unread)
{
    // Without a conversation, or with an unchanged count, there is nothing to store or signal.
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
    m_cardText.clear();
    m_buttonLabel.clear();
    m_address.clear();
    m_pictureId.clear();
}
