/*
 * Fills the sticker store with packages for tests: serve() writes one GIF and one PNG into a
 * folder, builds packages whose stickers share that GIF, and hands them to the EmotionManager
 * singleton. Stickers and packages are given paths, not picture data, so the files belong in a
 * folder that lasts as long as the test.
 */
#include "StickerPackages.h"

#include "ComposerFixture.h"

#include <KivWidgets/EmotionManager.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace StickerPackages {

QString writeGif(const QString &folder, const QString &name)
{
    // GIF89a, 1 x 1, one white frame.
    static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00,
                                        0x00, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x21, 0xf9, 0x04, 0x00, 0x0a,
                                        0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00,
                                        0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
    const QString path = QDir(folder).filePath(name + QStringLiteral(".gif"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(reinterpret_cast<const char *>(gif), sizeof(gif));
    // The path is returned whether or not the file could be written.
    return path;
}

QString writeStill(const QString &folder, const QString &name)
{
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setBrush(QColor(QStringLiteral("#F5B041")));
    // Leaves a transparent rim of 8 pixels, so the disc is 80 across in a picture of 96.
    painter.drawEllipse(image.rect().adjusted(8, 8, -8, -8));
    painter.end();
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    image.save(path);
    return path;
}

PEmotionItem sticker(int pkgId, int id, const QString &gifPath, const QString &nameZh, const QString &nameEn)
{
    auto item = std::make_shared<EmotionItem>();
    item->setPkgId(pkgId);
    item->setId(id);
    item->setFilePath(gifPath);
    QMap<QLocale::Language, QString> names;
    // An empty name adds no entry, which gives a sticker that lacks that language.
    if (!nameZh.isEmpty())
        names.insert(QLocale::Chinese, nameZh);
    if (!nameEn.isEmpty())
        names.insert(QLocale::English, nameEn);
    item->setNames(names);
    return item;
}

void serve(int count, int stickersEach, const QString &folder, bool load)
{
    const QString gif = writeGif(folder, QStringLiteral("sticker"));
    const QString cover = writeStill(folder, QStringLiteral("cover"));
    // serve(2, 3, folder) gives packages 101 and 102 with stickers 1 to 3 in each. Sticker ids
    // repeat across packages, so a sticker is identified by both ids together.
    for (int p = 1; p <= count; ++p) {
        auto package = std::make_shared<EmotionPackage>();
        package->setId(100 + p);
        package->setCoverPath(cover);
        std::vector<PEmotionItem> items;
        for (int i = 1; i <= stickersEach; ++i)
            items.push_back(sticker(100 + p, i, gif, QStringLiteral("贴纸%1").arg(i), QStringLiteral("sticker %1").arg(i)));
        EmotionManager::instance()->addServerPackage(package, items);
    }
    // Without load the packages stay on the server list until the test itself requests them.
    if (load) {
        EmotionManager::instance()->requestEmotionPackages();
        ComposerFixture::settle();
    }
}

} // namespace StickerPackages
