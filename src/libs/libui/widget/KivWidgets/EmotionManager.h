#pragma once

#include "kivwidgets_export.h"

#include "EmotionItem.h"
#include "EmotionPackage.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QSize>
#include <QObject>
#include <QPair>

#include <vector>

// The sticker store of the host: stickers kept on this computer, by (package id, item id), the
// downloads of missing ones, and the sticker packages the user has, loaded from the server's list.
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

    // The loaded packages, in the server's order (out is replaced).
    void queryEmotionPackages(std::vector<PEmotionPackage> &out) const;
    // The stickers of a loaded package, in order (out is replaced; empty for an unknown id).
    void queryEmotionItems(int pkgId, std::vector<PEmotionItem> &out) const;
    // Loads the server's package list; on a later turn the packages it holds replace the loaded
    // ones, their stickers are stored, and requestPackagesFinished reports it.
    void requestEmotionPackages();

    // ---- Feeding the stand-in (tests, demo) ----
    // A sticker on this computer (stored) or only on the server (fetched by a download).
    void addEmotionItem(const PEmotionItem &item, bool stored = true);
    // A package on the server's list, with its stickers, after those already listed.
    void addServerPackage(const PEmotionPackage &package, const std::vector<PEmotionItem> &items);
    // The server's list as its reply reads: {"packages": [{"pkgId", "name_zh", "name_en",
    // "cover", "items": [sticker as a message describes it, with "file" and "still"]}]}; the
    // pictures are named by their file names in the store's folder (anything before the last
    // "/" is dropped: the server picks no path). It replaces the list; what does not read is
    // left out with a warning. False when the reply is no such object.
    bool setServerPackageList(const QByteArray &reply);
    // Where the store keeps the pictures of its packages.
    void setStoreFolder(const QString &folder) { m_storeFolder = folder; }
    QString storeFolder() const { return m_storeFolder; }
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
    struct Package
    {
        PEmotionPackage package;
        std::vector<PEmotionItem> items;
    };

    QHash<Key, PEmotionItem> m_stored;
    QHash<Key, PEmotionItem> m_server;
    std::vector<Package> m_serverPackages;
    std::vector<Package> m_packages;
    quint64 m_generation = 0;
    QString m_storeFolder;
    mutable CallRecorder m_recorder;
};
