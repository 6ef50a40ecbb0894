#pragma once

#include "kivchat_export.h"

#include <QList>
#include <QString>
#include <QTextCursor>
#include <QTextEdit>

class QTextDocument;
class QTextFrame;

// One anchor of the notice document: its characters and its address as the document holds it
// (escaped).
struct NoticeLink
{
    int start = 0; // position of the first character
    int end = 0;   // position after the last one
    QString href;
};

// The text box of class notices. Shown read-only, a notice's text is rich text whose web
// addresses are links: a click opens the class, course or contact search of the host for the
// service's own links, the system browser for the service's shared pages, and the signed helper
// page for any other address. As the editor of a notice it takes plain text up to a length and
// offers only Copy and Paste in its menu.
class KIVCHAT_EXPORT NoticeTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    // editMode: framed, scrolls and is editable; otherwise frameless and read-only, with the
    // vertical scroll bar only while the pointer is over it.
    explicit NoticeTextEdit(bool editMode, QWidget *parent = nullptr);

    // At most this many positions (UTF-16 units and line breaks); -1: no limit. Takes effect at
    // the next change of the text.
    void setMaxLength(int length);
    int maxLength() const { return m_maxLength; }

    // Shows a notice's plain text, its addresses as links (rebuilt whole each time).
    void setNoticeText(const QString &text);
    QString noticeText() const { return m_noticeText; }
    QList<NoticeLink> links() const { return m_links; }
    // The link at a document position and its address; false when there is none.
    bool linkAt(int position, QString *href) const;

    // Turns the entities of an anchor's address back into characters, in place.
    static void unescapeHtml(QString &text);

signals:
    void focusInSignal();
    void focusOutSignal();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void onTextChanged();

private:
    void buildDocument();
    void applyLineHeight();
    void collectLinks();
    void collectLinks(QTextFrame *frame);
    // The document position under a point of the viewport, -1 off the text.
    int positionAt(const QPoint &point) const;
    void openLink(const QString &href);

    bool m_editMode;
    int m_maxLength = -1;
    QTextDocument *m_document;
    QTextCursor m_cursor;
    QString m_noticeText;
    QList<NoticeLink> m_links;
};
