/*
 * Declares the homework variant of a shared card, which overrides only its type, icon, template
 * text and failure colour.
 */
#pragma once

#include "ChatMessageShareItem.h"

// A shared homework.
class KIVCHAT_EXPORT ChatMessageHomeworkItem : public ChatMessageShareItem
{
    Q_OBJECT
public:
    ChatMessageHomeworkItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    ItemType type() const override;
    QString iconPath() const override;
    QString templateText() const override;
    QColor failurePen() const override;
};
