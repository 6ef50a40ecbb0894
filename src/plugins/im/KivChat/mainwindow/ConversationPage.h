#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QTextDocumentFragment>
#include <QWidget>

class ChatWidgetHeader;
class NewChatWidget;

// What the one-to-one, group and assistant pages share: a title bar and the chat page body,
// to which the messages page and the detached windows hand drafts, the detached state and the
// keyboard through the page. Each page lays them out and switches conversations itself.
class KIVCHAT_EXPORT ConversationPage : public QWidget
{
    Q_OBJECT
public:
    QTextDocumentFragment draft() const;
    void setDraft(const QTextDocumentFragment &fragment);
    // Virtual: a page may keep its own detached state, and the callers know only this class.
    virtual void setDetached(bool detached);
    void activateInput();

    // The conversation shown; empty once the page left it.
    KivEngine::ClusterID clusterId() const { return m_clusterId; }
    ChatWidgetHeader *header() const { return m_header; }

protected:
    explicit ConversationPage(QWidget *parent = nullptr);

    ChatWidgetHeader *m_header = nullptr;
    NewChatWidget *m_chatWidget = nullptr;
    KivEngine::ClusterID m_clusterId;
};
