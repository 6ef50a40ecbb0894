#pragma once

#include "messagelist/ChatMessageItem.h"
#include "messagelist/RowText.h"

#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTextDocumentFragment>

#include <string>

class FileDownloader;
class QTextDocument;
class QTimer;

// A message of the assistant or an official account: rich text with links (no "linkUrl") or a
// card with a cover whose click opens the link; either may carry the evaluation foot.
class KIVCHAT_EXPORT ChatMessageAssistantItem : public ChatMessageItem
{
    Q_OBJECT
public:
    ChatMessageAssistantItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);
    ~ChatMessageAssistantItem() override;

    void analyzeMessage() override;
    ItemType type() const override;
    QMimeData *createMimeDataFromSelection() const override;
    // Seen on screen: the "shown" usage event of the assistant's or a course's conversation.
    void onShown(const KivEngine::ClusterID &conversation) override;

    bool clearSelection() override;
    bool hasSelection() const override;
    void clearSelectingState() override;
    QTextDocumentFragment selection() const;
    // The document of the rich text goes when the view asks; the selection stays.
    bool hasHeavyPart() const override;
    void unloadHeavyPart() override;
    // The "shown" usage events, once per message (flags kept in the message's extra).
    void trackShowOfficialMessage();
    void trackShowNPCGuide();
    QString getSenderName() const;

    bool isCard() const { return !_linkUrl.isEmpty(); }
    bool hasCover() const { return !_coverPixmap.isNull(); }
    bool evaluationExpired() const { return _evaluationExpired; }
    bool showsEvaluation() const;
    const QList<LinkInfo> &links() const { return _text.links(); }
    // The document of the rich text, made when the row is first painted or hit.
    const QTextDocument &document() const;
    QString descText() const { return _descText; }
    int titleHeight() const { return _titleHeight; }
    QRect textRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect helpfulRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    QRect unhelpfulRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;

protected:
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

private slots:
    void onCoverImageDownloaded();
    void onShowDownloadErrorMsg(int code, const QString &errorString);

private:
    struct Evaluation
    {
        bool rated = false;
        bool useful = false;
        QString conclusion;
    };
    Evaluation evaluation() const;
    // How much a rated conclusion of several lines adds to the foot.
    int conclusionGrowth(const QFontMetrics &metrics, int width) const;
    QRect cardRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    int documentPosition(const QStyleOptionViewItem &option, const QModelIndex &index, const QPoint &pos,
                         Qt::HitTestAccuracy accuracy) const;
    void layoutCard();
    // Configures and writes a document of the rich text (nothing for a card) and lays it out.
    void writeDocument(QTextDocument *doc) const;
    // The id the assistant gave a link of the text; empty for none.
    QString linkIdOf(const LinkInfo &link) const;
    void startDrag(QWidget *source);
    void downloadCoverImg();
    void loadCoverImageFile();
    void drawCard(QPainter *painter, const QRect &card) const;
    void drawEvaluation(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void drawButton(QPainter *painter, const QRect &rect, bool helpful, const Evaluation &evaluation) const;
    bool isOverEvaluationButton(const QStyleOptionViewItem &option, const QModelIndex &index,
                                const QPoint &pos) const;
    void onUserGuidanceLinkClicked();
    void onLinkClicked(const LinkInfo &link);
    bool inAssistantConversation() const;
    QString officialAccountName() const;
    QString messageTypeLabel() const;
    void trackClick(const QString &objectName) const;

    RowText _text;
    QSize _contentSize;
    QTimer *_clickTimer = nullptr;
    QString _title;
    QString _richContent;
    QString _imgUrl;
    QString _linkUrl;
    QString _descText;
    int _linkType = 0;
    bool _hasHelpfulButton = false;
    bool _hasUnhelpfulButton = false;
    bool _evaluationExpired = false;
    QStringList _linkIdList;
    bool _isUserGuidance = false;
    int _guidanceStep = 0;
    QString _lmsUrl;
    quint64 _guidanceCourseId = 0;
    quint64 _contentId = 0;
    int _titleHeight = 0;
    int _descHeight = 0;
    QPixmap _coverPixmap;
    FileDownloader *_coverDownloader = nullptr;
    std::string _coverFormat = "JPG";
    QPoint _pressPos;
};
