#pragma once

#include "messagelist/ChatMessageItem.h"

// The line that tells that students or a member were muted or unmuted, worded from the
// signed-in user's side: grey text on the notice pill, centred in a flat row.
class KIVCHAT_EXPORT ChatMessageMuteItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageMuteItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;
    QMargins margins() const override;

    // The plain notice, worded from the signed-in user's side; empty when the content is not a
    // JSON object or names no known kind of mute.
    static QString generateDisplay(const KivEngine::ClusterID &clusterId, const KivEngine::JsonText &content);

    QString text() const { return m_text; }

protected:
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize contentSize() const override;

private:
    QString m_text;
    QSize m_size; // of the text on one line
};
