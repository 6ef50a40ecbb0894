#pragma once

#include <KivCommonEngine/ClusterID.h>

#include <QJsonObject>
#include <QString>

class LoopbackHttpServer;

// The demo's sample school: a teacher signed in, classes, courses, students and their
// conversations, fed into the stand-in engines as the real host's engines would hold them.
class DemoSchool
{
public:
    // Reads the school from a JSON resource; false (and a warning) when it cannot be read.
    bool load(const QString &path);
    // Fills the engines with what was loaded.
    void fillEngines(const QString &apiBaseUrl) const;
    // Hands the sample drafts to the conversation list, as the messages page does when the
    // user leaves a conversation with an unsent text.
    void applyDrafts() const;
    // The pictures of the sample's messages in the engine's picture cache (file covers, the photo
    // club's photos): nothing shows them before a conversation is opened.
    void cachePictures() const;
    // The media of the sample's messages: voices, stickers and the pictures the engine holds as
    // after a download. Nothing shows them before a conversation is opened either.
    void fillMedia() const;

    const QJsonObject &data() const { return m_data; }

    // The thumbnails the sample's cloud-disk pictures fetch from the service.
    static void servePhotos(LoopbackHttpServer &service);
    // The covers of the assistant and LMS cards and the LMS card's short link.
    static void serveCards(LoopbackHttpServer &service);

    // Someone of the conversation writes now: the message arrives from the server.
    static void receive(const KivEngine::ClusterID &id, quint64 talker, const QString &text);

private:
    // Homework and exams of the courses, then the end of their synchronisation.
    void fillTasks(uint now) const;
    // Earlier messages for conversations whose unread count exceeds their sample messages.
    void fillUnreadHistory(uint now) const;
    // The video covers the sample's file messages name, in the engine's picture cache.
    static void cacheFileCovers();
    // The voice data of the sample's voice messages in the media store, and its stickers in the
    // sticker store (one the server lacks stays downloading).
    void fillVoicesAndStickers() const;
    // The pictures of the photo club's messages, in the engine's picture cache.
    static void cachePhotos();
    // The sample's downloaded pictures ("picture"), copied into the engine's image and thumbnail
    // paths.
    void cacheMessagePictures() const;

    QJsonObject m_data;
};
