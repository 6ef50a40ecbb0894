/*
 * Declares an exam variant of the shared-item row that adds no fields, only overrides that feed
 * the base class.
 */
#pragma once

#include "ChatMessageShareItem.h"

// A shared exam.
class KIVCHAT_EXPORT ChatMessageExamItem : public ChatMessageShareItem
{
    Q_OBJECT
public:
    ChatMessageExamItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    ItemType type() const override;
    QString iconPath() const override;
    QString templateText() const override;
    QColor failurePen() const override;
};
