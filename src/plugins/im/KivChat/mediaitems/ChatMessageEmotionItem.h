#pragma once

#include "messagelist/ChatMessageItem.h"

class QMovie;

// A sticker.
class KIVCHAT_EXPORT ChatMessageEmotionItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageEmotionItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void analyzeMessage() override;
    ItemType type() const override;

    // Pauses or resumes an animated sticker (one of more than one frame); nothing otherwise.
    void setMoviePlaying(bool playing) override;

private:
    QMovie *m_movie = nullptr; // the sticker's animation, once its picture is loaded

    KIV_UNFINISHED_ROW
};
