#pragma once

#include "kivchat_export.h"

#include <KivWidgets/EmotionItem.h>

#include <QMargins>
#include <QWidget>

class EmojiWidget;
class EmotionNavigationWidget;
class QStackedWidget;

// The emoji and sticker picker that the composer's emoji button opens: a frameless window with
// the kit's shadow and an arrow pointing down at the button. Its first page is the emoji grid,
// then a page per sticker package of the host's sticker store, chosen by the bar along its
// bottom. A choice is handed on and the panel hides; so does losing the activation.
class KIVCHAT_EXPORT EmoteWidget : public QWidget
{
    Q_OBJECT
public:
    static const QMargins ShadowMargins;
    static constexpr int ContentWidth = 430;
    static constexpr int ContentHeight = 385;

    explicit EmoteWidget(QWidget *parent = nullptr);

    // Moves the panel's top-left there (global), raises and shows it.
    void showAt(const QPoint &pos);
    // The sticker pages and tabs anew from the sticker store.
    void loadEmotionPackages();

    QStackedWidget *pages() const { return m_stack; }
    EmojiWidget *emojiWidget() const { return m_emoji; }
    EmotionNavigationWidget *navigation() const { return m_navigation; }

signals:
    void selectedEmoji(const QString &path);
    void selectedEmotion(const PEmotionItem &item);

public slots:
    void onItemClicked(const QString &path);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onEmotionClicked(const PEmotionItem &item);

    QStackedWidget *m_stack = nullptr;
    EmojiWidget *m_emoji = nullptr;
    EmotionNavigationWidget *m_navigation = nullptr;
};
