#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

class QFontMetrics;

// The bar above the message list that shows the conversation's pinned message: a white card
// with a shadow, a pin icon (for a class notice a notice icon and a bold title), a one-line
// preview with the sender's name and inline emoji, and a close icon. It only paints and
// reports clicks; the message view places, shows and hides it.
class KIVCHAT_EXPORT MessageStickWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MessageStickWidget(QWidget *parent = nullptr);

    void setWidth(int width);
    // No repaint.
    void setMsg(const KivEngine::ChatMsgPtr &msg);
    KivEngine::ChatMsgPtr msg() const { return m_msg; }
    void setShowSender(bool show);

    // Writes the preview into the bar's line document; returns false.
    bool msgToString(const QFontMetrics &fm, int maxWidth);
    // The line document as the last paint left it.
    const QTextDocument *document() const { return &m_document; }

    // Line separators become line feeds, no-break spaces blanks, then line feeds go.
    static void normalizeSegment(QString &text);

signals:
    void closeStickWidget(const KivEngine::ChatMsgPtr &msg);
    void clickStickWidget(const KivEngine::ChatMsgPtr &msg);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QString senderPrefix() const;

    KivEngine::ChatMsgPtr m_msg;
    QTextDocument m_document;
    QTextCursor m_cursor;
    bool m_showSender = false;
};
