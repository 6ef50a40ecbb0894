#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ClusterID.h>
#include <KivCommonEngine/ClusterInfo.h>

#include <QString>

#include <vector>

class EmotionItem;
class QWidget;

// What the composer's pickers hand over (a sticker, contacts, cloud-disk entries), turned into
// messages of the chat engine, and the dialogs of the two pickers. No widget of its own.
class KIVCHAT_EXPORT ChatSendAttachments
{
public:
    // The contents of a sticker (custom type 8) and a contact card (3), compact JSON.
    static QString stickerContent(const EmotionItem &item);
    static QString contactCardContent(const KivEngine::UserInfo &user);

    // One card per uid with a user record, in order (the others are logged and skipped);
    // returns how many were sent.
    static int sendContactCards(const KivEngine::ClusterID &id, const std::vector<quint64> &uids);
    // The chooser's selection (a JSON array of entries): one message per entry that is no
    // folder, by its kind; returns how many were sent. Text that is no array sends nothing.
    static int sendCloudDiskFiles(const KivEngine::ClusterID &id, const QString &json);
    // The query the cloud-disk chooser opens with: the school of the conversation, if known.
    static QString cloudChooserParameters(const KivEngine::ClusterID &id);

    // The contact picker in its dialog over parent; true with the picked uids when accepted.
    static bool pickContacts(QWidget *parent, std::vector<quint64> &uids);
    // The cloud-disk chooser in its dialog over parent; true with its selection when accepted.
    static bool pickCloudFiles(QWidget *parent, const QString &parameters, QString &json);
};
