#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>

#include <QMetaObject>
#include <QModelIndex>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

#include <functional>
#include <list>

class ChatMessageItem;
class QFileDialog;
class ChatPageContext;

// Save as of one image or file message of the page: a dialog that opens in the remembered
// folder, window-modal on the page (other windows, detached chats among them, go on) and
// answered through the page's onSaveImage and onSaveFile; a copy put in place only when whole
// (off the GUI thread), a failure told. An image whose full-size picture is not cached is
// downloaded first: its dialog opens when the engine knows the picture's name, and the copy is
// made once both the download and the dialog are done. Every such request keeps its own chosen
// path. GUI thread only.
class KIVCHAT_EXPORT MessageSaveAs : public QObject
{
    Q_OBJECT
public:
    explicit MessageSaveAs(ChatPageContext *page);
    ~MessageSaveAs() override;

    // Save as of the row's message, which the menu opened on (index and the message's id).
    void saveAs(const QModelIndex &index, quint64 msgId);
    // The place picked in the image dialog: the copy, once the dialog is gone, if the row still
    // holds the picture.
    void saveImageTo(const QString &fileName);
    // The place picked in the file dialog: the copy, or the download straight there, once the
    // dialog is gone.
    void saveFileTo(const QString &fileName);
    // An image save whose dialog has been shown waits for its download's end.
    bool isSaving() const { return m_isSaving; }

    // path when no file exists there; else the first of name(1).suffix, name(2).suffix, ...
    // that is free, the whole name kept ("a.tar.gz": "a(1).tar.gz"; "README": "README(1)").
    static QString uniqueFilePath(const QString &path);
    // "Nembrix_<yyyyMMddhhmmss>" with the suffix of fileName, if it has one.
    static QString defaultImageName(const QString &fileName);

signals:
    // A save's copy: handed to the copying thread, as it goes (through queued events) and its
    // end.
    void copyStarted(const QString &target);
    void copyProgress(const QString &target, qint64 copied, qint64 total);
    void copyFinished(const QString &target, bool ok);

private:
    // One image waiting for its download.
    struct Pending
    {
        KivEngine::ChatMsgPtr msg;
        QString cachedPath;
        QString saveAsPath; // the place chosen in the dialog; empty: none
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
    // A new dialog of the page, window-modal, whose chosen path reaches the page's slot.
    void openDialog(const QString &caption, const QString &start, const QString &filter, const char *slot);
    // Runs work on a later turn, once the last dialog is gone.
    void afterDialog(std::function<void()> work);
    void onReady(PendingIt request, const KivEngine::ChatMsgPtr &msg, const QString &fileName);
    void onStatus(PendingIt request, const KivEngine::ChatMsgPtr &msg);
    // The download and the dialog are done: the copy, if a place was chosen.
    void complete(PendingIt request);
    void finish(PendingIt request);
    // The dialog's filter: "<name> (*.<suffix>)"; without a suffix, the cached picture's format.
    static QString imageFilter(const QString &suffix, const QString &cachedPath);
    // The copy of the chosen file off the GUI thread, told when it fails; the remembered folder
    // follows the choice.
    void copyTo(const QString &source, const QString &target);
    // The chosen place for a file may be written; told in a box when not.
    bool mayWrite(const QString &target);
    ChatMessageItem *resolve() const;

    ChatPageContext *m_page;
    QPersistentModelIndex m_index;
    quint64 m_msgId = 0;
    std::list<Pending> m_pending;
    // Some download-first save has shown its dialog and waits for its download's end: while it
    // does, the image save-as does nothing.
    bool m_isSaving = false;
    QPointer<QFileDialog> m_dialog; // the last dialog opened
};
