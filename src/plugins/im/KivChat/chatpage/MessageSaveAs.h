#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>

#include <QMetaObject>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>

#include <list>

class ChatMessageItem;
class ChatPageContext;

// Save as of one image or file message of the page: a dialog that opens in the remembered
// folder, a copy put in place only when whole (off the GUI thread), a failure told. An image
// whose full-size picture is not cached is downloaded first: its dialog opens when the engine
// knows the picture's name, and the copy is made once both the download and the dialog are
// done. Every such request keeps its own chosen path. GUI thread only.
class KIVCHAT_EXPORT MessageSaveAs : public QObject
{
    Q_OBJECT
public:
    explicit MessageSaveAs(ChatPageContext *page);
    ~MessageSaveAs() override;

    // Save as of the row's message, which the menu opened on (index and the message's id).
    void saveAs(const QModelIndex &index, quint64 msgId);
    // An image save whose dialog has been shown waits for its download's end.
    bool isSaving() const;

    // path when no file exists there; else the first of name(1).suffix, name(2).suffix, ...
    // that is free, the whole name kept ("a.tar.gz": "a(1).tar.gz"; "README": "README(1)").
    static QString uniqueFilePath(const QString &path);
    // "Nembrix_<yyyyMMddhhmmss>" with the suffix of fileName, if it has one.
    static QString defaultImageName(const QString &fileName);

private:
    // One image waiting for its download.
    struct Pending
    {
        KivEngine::ChatMsgPtr msg;
        QString cachedPath;
        QString chosen;
        enum Phase { Downloading, Choosing, Chosen } phase = Downloading;
        bool downloaded = false; // the download ended well
        bool failed = false;     // the download failed while the dialog was open
        QMetaObject::Connection ready;
        QMetaObject::Connection status;
    };
    using PendingIt = std::list<Pending>::iterator;

    void saveImage(ChatMessageItem *item);
    void saveFile(ChatMessageItem *item);
    void downloadFirst(const KivEngine::ChatMsgPtr &msg, const QString &cachedPath);
    void onReady(PendingIt request, const QString &fileName);
    void onStatus(PendingIt request, const KivEngine::ChatMsgPtr &msg);
    // The download and the dialog are done: the copy, if a place was chosen.
    void complete(PendingIt request);
    void finish(PendingIt request);
    // The dialog's filter: "<name> (*.<suffix>)"; without a suffix, the cached picture's format.
    static QString imageFilter(const QString &suffix, const QString &cachedPath);
    // The copy of the chosen file, told when it fails; the remembered folder follows it once it
    // is in place.
    void copyTo(const QString &source, const QString &target);
    // The chosen place for a file may be written; told in a box when not.
    bool mayWrite(const QString &target);
    ChatMessageItem *resolve() const;

    ChatPageContext *m_page;
    QPersistentModelIndex m_index;
    quint64 m_msgId = 0;
    std::list<Pending> m_pending;
};
