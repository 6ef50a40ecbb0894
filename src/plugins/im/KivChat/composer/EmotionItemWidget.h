#pragma once

#include "kivchat_export.h"

#include <KivWidgets/EmotionItem.h>

#include <QPixmap>
#include <QWidget>

class QLabel;
class QMovie;

// A sticker cell of a package page: its still picture, animated only while the mouse is over
// it; a click hands the sticker on.
class KIVCHAT_EXPORT EmotionItemWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int CellSize = 67;
    static constexpr int PictureSize = 48;
    // The look of a cell's label; a page sets it once on the widget that holds its cells (one
    // style sheet per label would be parsed for every sticker).
    static const QString LabelStyle;

    explicit EmotionItemWidget(const PEmotionItem &item, QWidget *parent = nullptr);

    PEmotionItem item() const { return m_item; }
    // Whether the animation runs (the mouse is over the cell).
    bool isAnimating() const;

signals:
    void clicked(const PEmotionItem &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPixmap scaledForLabel(const QPixmap &picture) const;
    void showStill();
    void startAnimation();
    void runAnimation();

    // Made on the first hover: a page of many stickers opens no animation file until then.
    QMovie *m_movie = nullptr;
    QLabel *m_label = nullptr;
    PEmotionItem m_item;
    QPixmap m_still;
    bool m_hovered = false;
    int m_framesThisRun = 0;
};
