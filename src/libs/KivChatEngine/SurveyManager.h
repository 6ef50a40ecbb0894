#pragma once

#include "kivchatengine_export.h"

#include <KivCommonEngine/Session.h>

#include <QObject>
#include <QString>

// The questionnaire conversation (ClusterID (0, 97)) of the user: one record, its texts and
// its unread count.
class KIVCHATENGINE_EXPORT SurveyManager : public QObject
{
    Q_OBJECT
public:
    enum DescType : int {
        Name = 0,    // the conversation's name
        Summary = 1, // the line under it
        // What the questionnaire card shows.
        CardText = 2,
        ButtonLabel = 3,
        Address = 4,
        PictureId = 5 // a picture of the chat engine's cache
    };

    static SurveyManager *instance();

    // The questionnaire conversation, or null when the user has none (or hid it).
    KivEngine::SessionPtr session() const { return m_session; }
    QString desc(int type) const;
    // The card's texts, address and picture (CardText, Address, PictureId); empty when unset.
    QString getSurveyInfo(int type) const;
    // Hides the conversation: the chat engine reports it deleted.
    void hide();
    void clearUnread();

    // ---- Feeding the stand-in ----
    // Gives the user a questionnaire conversation, or changes it; returns its record (shared
    // with the list). The chat engine announces it: addSessions for a new record,
    // updateSessions for a change.
    KivEngine::SessionPtr setSurvey(const QString &name, const QString &summary, uint time, uint unread);
    void setUnreadCount(uint unread);
    // What the questionnaire card shows; surveyInfoChanged.
    void setCard(const QString &text, const QString &buttonLabel, const QString &address, const QString &pictureId);
    void reset();

signals:
    void unreadCountChanged();
    void surveyInfoChanged();

private:
    explicit SurveyManager(QObject *parent = nullptr);

    KivEngine::SessionPtr m_session;
    QString m_name;
    QString m_summary;
    QString m_cardText;
    QString m_buttonLabel;
    QString m_address;
    QString m_pictureId;
};
