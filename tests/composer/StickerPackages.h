#pragma once

#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/EmotionPackage.h>

#include <QString>

#include <vector>

// Sticker packages on the stand-in sticker store's server list, with pictures in a folder of the
// test's own.
namespace StickerPackages {

// A one-frame GIF and a still PNG written into folder; their paths.
QString writeGif(const QString &folder, const QString &name);
QString writeStill(const QString &folder, const QString &name);
// A sticker of a package, with its animation file and names.
PEmotionItem sticker(int pkgId, int id, const QString &gifPath, const QString &nameZh = QString(),
                     const QString &nameEn = QString());
// count packages of stickersEach stickers (ids from 1) on the server list; the store loads them
// (requestEmotionPackages) when load is set, and the answer has arrived on return.
void serve(int count, int stickersEach, const QString &folder, bool load = true);

} // namespace StickerPackages
