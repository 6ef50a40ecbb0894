#pragma once

#include "kivchat_export.h"

#include <QPixmap>
#include <QPushButton>

// The tab of a sticker package in the picker's bar: its cover centred in the icon square.
class KIVCHAT_EXPORT BtnEmotionCover : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

    void setCover(const QPixmap &cover);
    QPixmap cover() const { return m_cover; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_cover;
    // The cover scaled for the screen it was last painted on.
    QPixmap m_scaled;
};
