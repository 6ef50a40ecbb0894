#pragma once

#include "messagelist/ChatMessageItem.h"

#include <QPointer>
#include <QWidget>

// A class notice.
class KIVCHAT_EXPORT ChatMessageClusterNoticeItem : public ChatMessageItem
{
    Q_OBJECT
public:
    // parent: the widget that owns the message model (for dialogs), or null.
    ChatMessageClusterNoticeItem(const KivEngine::ChatMsgPtr &msg, QWidget *parent, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;
    // Seen on screen: marked read.
    void onShown(const KivEngine::ClusterID &conversation) override;

    // Marks a notice of another member read, once: tracking event and the extra "hasRead".
    void setNoticeReaded();
    // The page the notice's dialogs open over, or null.
    QWidget *parentWidget() const { return m_parentWidget; }

private:
    QPointer<QWidget> m_parentWidget;

    KIV_UNFINISHED_ROW
};
