#pragma once

#include "messagelist/ChatMessageItem.h"
#include "messagelist/RowText.h"

#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QTextDocumentFragment>

class QTextDocument;
class QTimer;

// The row of a text message: the text as rich text (escaped, addresses as links, emoji codes as
// emoji objects, a stored translation under a rule), the quoted message above it and, under a
// received message the engine flagged, a fraud warning with a complaint link; a translation
// state badge under the bubble. Its text can be selected within the row and, through the model,
// across rows; the selection is copied with the senders' names or dragged out. Links open by
// kind. GUI thread only.
class KIVCHAT_EXPORT ChatMessageTextItem : public ChatMessageItem
{
    Q_OBJECT
    Q_PROPERTY(QColor _bgColor READ getBgColor WRITE setBgColor)

public:
    ChatMessageTextItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageTextItem() override;

    // Builds the document and the content size again from the message; the widths measured
    // by the first analysis are kept.
    void analyzeMessage() override;
    ItemType type() const override;
    // The selection of every text row of the list that holds one, in row order; a new object.
    QMimeData *createMimeDataFromSelection() const override;

    // The state the badge shows; the caller reports the row's new size.
    void updateTranslateStatus(KivEngine::TranslateState state) override;
    // True when there was a selection to clear; the row is then repainted.
    bool clearSelection() override;
    bool hasSelection() const override;
    void clearSelectingState() override;
    virtual QTextDocumentFragment selection() const;
    // The row's document, made when it is first painted or hit, goes when the view asks; the
    // selection stays.
    bool hasHeavyPart() const override;
    void unloadHeavyPart() override;

protected:
    void drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mousePressEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                         const QModelIndex &index) override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseDoubleClickEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override;
    QSize footSize() const override;
    // The translation state badge under the bubble.
    virtual void drawFoot(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

public:
    // Lays out the fraud warning; part of the analysis.
    void analyzeSensitiveInfo();
    // The sender as a copied row names it: "me" for the user's own messages.
    QString getSenderName() const;
    // The bubble in a row of that rectangle.
    QRect getItemSize(const QRect &rowRect, QModelIndex index);
    bool isContainLink() const;
    // The address of the first link; ask isContainLink first.
    QString getFirstLink() const;
    QString getTextString() const;

protected:
    // Opens an address by its kind: LMS shares, class, course and contact links, shared
    // micro-lectures, the service's shared documents, anything else through the signed page.
    void openUrl(QString &url);

private:
    QRect quoteRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect contentRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect sensitiveRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect complaintsRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void expandShortUrl(const QString &url);
    void requestCollection(const QString &key, quint64 lectureId);
    void startDrag(QWidget *source);

    // The text, the translation under its rule, laid out at the measured widths; the widths are
    // measured on the first build. Returns the layout width.
    int buildDocument(QTextDocument *doc, const QString &translation);
    static void configureDocument(QTextDocument *doc);
    // The document rows are measured on while they have none of their own.
    static QTextDocument *measuringDocument();
    // The row's own document, made when the row is first painted or handled (m_text).
    QTextDocument *document() const;
    static void appendSegment(QTextCursor &cursor, const QString &segment);
    bool showsStrip() const;
    bool hasQuote() const;
    // A view position in the document: the nearest character (fuzzy) or -1 off the text.
    int documentPosition(const QPoint &pos, Qt::HitTestAccuracy accuracy, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const;
    // False for a user who has left the conversation's class: such a user selects nothing.
    bool isMember() const;

    RowText m_text;
    QString m_translation;
    int m_documentWidth = 0;
    bool m_isSensitive = false;
    QString m_sensitiveText;
    int m_complaintsWidth = 0;
    int m_sensitiveHeight = 0;
    int m_sensitiveWidth = 0;
    int m_lastLineWidth = 0;
    QSize m_size;
    QTimer *m_clickTimer = nullptr;
    QPoint m_pressPos;
    int m_textWidth = 0;
    int m_translateWidth = 0;
    KivEngine::TranslateState m_translateState = KivEngine::TranslateState::NotTranslated;
    QStringList m_sensitiveLines;
    bool m_requesting = false;
};
