#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>

#include <QColor>
#include <QFontMetrics>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

class QPainter;

// The block that shows a quoted (replied-to) message: under a message and in the composer.
// A block lives inside one static call; nothing is kept between calls.
class KIVCHAT_EXPORT MessageQuote
{
public:
    // Size of the block under a message (margins 0, 0, 6, 0; scale 1).
    static QSize calcSize(const KivEngine::ChatMsgPtr &quoteMsg, int width);
    // Paints the block under a message into rect.
    static void draw(const KivEngine::ChatMsgPtr &quoteMsg, QPainter *painter, const QRect &rect, bool alignLeft,
                     int width);
    // The composer's block as an image (int)(width * scale) pixels wide.
    static QImage createImage(const KivEngine::ChatMsgPtr &quoteMsg, int width, double scale);

    MessageQuote(const KivEngine::ChatMsgPtr &quoteMsg, int width, double scale);
    MessageQuote(const MessageQuote &) = delete;
    MessageQuote &operator=(const MessageQuote &) = delete;

    void setMargins(const QMargins &margins);
    void setAlignLeft(bool alignLeft);
    void setComposerColours(bool composerColours);

    QSize sizeHint();
    void paint(QPainter *painter, const QRect &rect);
    QImage toImage();

    // Content of the block under the name line.
    QSize contentSize(const QFontMetrics &fm, int width);
    void fillContent(const QFontMetrics &fm, const QColor &colour, int width);
    static void normalizeText(QString &text);
    QString fileIconPath() const;
    void drawIcon(QPainter *painter, const QRect &rect) const;

    // The content document as last filled.
    const QTextDocument *document() const { return &m_doc; }

private:
    struct Colours
    {
        QColor accent;
        QColor name;
        QColor content;
        QColor background;
    };
    // A thumbnail at its display size; a null image means the placeholder picture.
    struct Thumbnail
    {
        QImage image;
        QSize size;
    };

    bool isFileQuote() const;
    bool isThumbnailQuote() const;
    bool isTwoLineQuote() const;
    Colours colours() const;
    QString senderName() const;
    QString nameLine(const QFontMetrics &fm, int budget) const;
    QString placeholderPath() const;
    Thumbnail thumbnail() const;
    void drawThumbnail(QPainter *painter, const QPoint &topLeft) const;

    // The one-line label of a quote that is neither text nor thumbnail. stateText: the recalled
    // or shielded text (measured without the icon's minimum height); hasContent false: nothing.
    QString labelText(bool &stateText, bool &hasContent) const;

    KivEngine::ChatMsgPtr m_quoteMsg;
    int m_width = 0;
    double m_scale = 1.0;
    QMargins m_margins;
    int m_spacing = 4;
    bool m_alignLeft = false;
    bool m_composerColours = false;
    QTextDocument m_doc;
    QTextCursor m_cursor;
};
