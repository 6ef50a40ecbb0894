#pragma once

#include "kivwidgets_export.h"

#include "EmotionItem.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSize>
#include <QObject>
#include <QPair>

// The sticker store of the host: stickers kept on this computer, by (package id, item id), and
// the downloads of missing ones.
class KIVWIDGETS_EXPORT EmotionManager : public QObject
{
    Q_OBJECT
public:
    static EmotionManager *instance();

    // The stored sticker of that key; out stays empty when it is not stored.
    bool queryEmotionItem(int pkgId, int id, PEmotionItem &out) const;
    // Fetches the sticker a message described; downloadEmotionItemFinished answers on a later
    // event-loop turn with the stored record, or with an empty pointer when the server has none.
    void downloadEmotionItem(const PEmotionItem &item);

    // ---- Feeding the stand-in (tests, demo) ----
    // A sticker on this computer (stored) or only on the server (fetched by a download).
    void addEmotionItem(const PEmotionItem &item, bool stored = true);
    CallRecorder &recorder() { return m_recorder; }
    void reset();
    // A looping GIF of that size whose frames (a tenth of a second each) are filled with the
    // colours in turn, as a sticker package holds; one colour makes a still picture.
    static QByteArray makeGif(const QSize &size, const QList<QColor> &colours);

signals:
    void downloadEmotionItemFinished(const PEmotionItem &item);
    void requestPackagesFinished();

private:
    explicit EmotionManager(QObject *parent = nullptr);

    using Key = QPair<int, int>;

    QHash<Key, PEmotionItem> m_stored;
    QHash<Key, PEmotionItem> m_server;
    mutable CallRecorder m_recorder;
};
