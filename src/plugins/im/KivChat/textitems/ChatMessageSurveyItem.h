#pragma once

#include "messagelist/ChatMessageItem.h"

#include <QPixmap>
#include <QString>

// The questionnaire card: a picture, a text and a button, all from the questionnaire manager; the
// button opens the questionnaire in the system browser with the user's openid.
class KIVCHAT_EXPORT ChatMessageSurveyItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageSurveyItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // The address the button opens, before the openid is added.
    QString address() const { return m_address; }
    // The questionnaire service's name for a user: the uid in base 32, lower case, and a check
    // character from its last two decimal digits.
    static QString openId(quint64 uid);

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;

private:
    QRect buttonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QPixmap picture(qreal dpr) const;

    // What the shown picture was made from: the file as it stood, and the ratio.
    struct PictureKey
    {
        QString path;
        qint64 size = -1;
        qint64 modified = 0;
        qreal dpr = 0;
        bool operator==(const PictureKey &other) const
        {
            return path == other.path && size == other.size && modified == other.modified
                && qFuzzyCompare(dpr, other.dpr);
        }
    };

    QString m_address;
    QString m_text;
    QString m_buttonLabel;
    QString m_pictureId;
    mutable PictureKey m_pictureKey;
    mutable QPixmap m_picture;
};
