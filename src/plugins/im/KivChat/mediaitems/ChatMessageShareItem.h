#pragma once

#include "ChatMessageFileItem.h"
#include "FileNameDocument.h"
#include "messagelist/ChatMessageFileTransferItem.h"

#include <QColor>
#include <QList>
#include <QSize>

// The card of a shared exam or homework: its icon, the name and a line saying what it is, the
// failure line of a share with its Upload button; a click on a shared card asks for its
// preview. The exam and homework rows differ only in the values they give.
class KIVCHAT_EXPORT ChatMessageShareItem : public ChatMessageFileTransferItem
{
    Q_OBJECT
public:
    void analyzeMessage() override;
    // The name's laid-out document goes when the view asks; it is laid out again when next painted.
    bool hasHeavyPart() const override;
    void unloadHeavyPart() override;
    // The share as the editor pastes it (file size 0), with the local file's URL when there is one.
    QMimeData *createMimeDataFromSelection() const override;

    quint64 fileId() const { return m_shareId; }
    quint64 resourceId() const { return m_resourceId; }
    int resourceType() const { return m_resourceType; }
    QString fileName() const { return m_fileName; }
    quint64 shareUid() const { return m_shareUid; }
    QString fileLocalPath() const { return m_localPath; }
    QSize cardSize() const { return m_cardSize; }
    // Where the card lies in a row of that option.
    QRect cardRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        return shapeRect(option, index);
    }
    QList<ChatMessageFileItem::OperateButtonType> buttonTypes() const;

    // ---- What the twins differ in ----
    virtual QString iconPath() const = 0;
    // The line under the name, also the copy's text.
    virtual QString templateText() const = 0;
    virtual QColor failurePen() const = 0;

protected:
    ChatMessageShareItem(const KivEngine::ChatMsgPtr &msg, QAbstractListModel *model);

    void drawShape(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawContent(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool mouseReleaseEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                           const QModelIndex &index) override;
    bool mouseMoveEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                        const QModelIndex &index) override;
    QSize contentSize() const override { return m_cardSize; }
    QSize footSize() const override { return QSize(); }
    // The pie of a running share over the icon. Like the file card, the share card shows no
    // saved tag under it and reserves no foot.
    virtual void drawProcess(QPainter *painter, const QRect &rect) const;

private:
    QRect innerRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void calcButtons();
    QList<ChatMessageFileItem::OperateButton> laidOutButtons(const QStyleOptionViewItem &option,
                                                            const QModelIndex &index) const;

    quint64 m_shareId = 0;
    quint64 m_resourceId = 0;
    int m_resourceType = 0;
    QString m_fileName;
    quint64 m_shareUid = 0;
    QString m_localPath;
    bool m_isSavedToCloud = false;
    QList<ChatMessageFileItem::OperateButton> m_buttons;
    QSize m_cardSize;
    mutable FileNameDocument m_nameDocument;
};
