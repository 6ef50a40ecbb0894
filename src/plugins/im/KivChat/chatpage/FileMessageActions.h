#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class ChatImagePreview;
class ChatMessageItem;
class ChatPageContext;

// What the user does with the file of a file-like row (files, images, homework, exams, test
// papers): upload or share again, cancel, download, save to the cloud disk or the question
// bank, open, show in the file manager, preview. Each action reads the row at the index again
// and does nothing when it holds no message or the conversation is no longer usable. The
// transfers themselves are the engine's. GUI thread only.
class KIVCHAT_EXPORT FileMessageActions : public QObject
{
    Q_OBJECT
public:
    // Text and code files larger than this are not previewed.
    static constexpr quint64 PreviewTextLimit = 0x100000;

    explicit FileMessageActions(ChatPageContext *page);
    ~FileMessageActions() override;

    void upload(const QModelIndex &index);
    void cancelUpload(const QModelIndex &index);
    void download(const QModelIndex &index);
    void cancelDownload(const QModelIndex &index);
    void reDownload(const QModelIndex &index);
    void saveToCloud(const QModelIndex &index);
    void open(const QModelIndex &index);
    void openFolder(const QModelIndex &index);
    void preview(const QModelIndex &index);
    void previewImage(const QModelIndex &index);

    // Exams and test papers go to the question bank through the service; the outcome is told
    // for 3000 ms.
    void saveToQuestionBank(const KivEngine::ChatMsgPtr &msg, const QString &categoryIds);
    // The open image preview, if any.
    ChatImagePreview *imagePreview() const;

private:
    // The row's item with its message while the conversation is usable; else null.
    ChatMessageItem *usableItem(const QModelIndex &index) const;
    // Asks whether a file gone from its place is downloaded there again.
    void offerDownloadAgain(ChatMessageItem *item);
    // A box of the page: information, warning or question (the answer).
    int box(int icon, const QString &text) const;

    ChatPageContext *m_page;
    QPointer<ChatImagePreview> m_imagePreview;
};
