#include "EmotionManager.h"

#include <KivCommonEngine/StandIn.h>

#include <QTimer>
#include <QtDebug>

EmotionManager *EmotionManager::instance()
{
    static EmotionManager *manager = new EmotionManager;
    return manager;
}

EmotionManager::EmotionManager(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { reset(); });
    qRegisterMetaType<PEmotionItem>();
    qRegisterMetaType<PEmotionItem>("PEmotionItem");
}

bool EmotionManager::queryEmotionItem(int pkgId, int id, PEmotionItem &out) const
{
    m_recorder.record(QStringLiteral("queryEmotionItem"), {pkgId, id});
    out = m_stored.value(Key(pkgId, id));
    return out != nullptr;
}

void EmotionManager::downloadEmotionItem(const PEmotionItem &item)
{
    if (!item) {
        qWarning() << "no sticker to download";
        return;
    }
    const Key key(item->pkgId(), item->id());
    m_recorder.record(QStringLiteral("downloadEmotionItem"), {key.first, key.second});
    QTimer::singleShot(0, this, [this, key] {
        PEmotionItem found = m_server.value(key);
        if (found)
            m_stored.insert(key, found);
        else
            qWarning() << "sticker not on the server:" << key.first << key.second;
        emit downloadEmotionItemFinished(found);
    });
}

void EmotionManager::addEmotionItem(const PEmotionItem &item, bool stored)
{
    if (!item)
        return;
    const Key key(item->pkgId(), item->id());
    m_server.insert(key, item);
    if (stored)
        m_stored.insert(key, item);
}

void EmotionManager::reset()
{
    m_stored.clear();
    m_server.clear();
    m_recorder.clear();
}

namespace {

void appendWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// The pixels of a frame, all of one colour index, LZW-coded with 3-bit codes: a clear code
// before every two literals keeps the code table from growing.
QByteArray solidFrameData(int pixels, int colourIndex)
{
    constexpr int Clear = 4;
    constexpr int End = 5;
    QByteArray packed;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        count += 3;
        while (count >= 8) {
            packed.append(char(bits & 0xFF));
            bits >>= 8;
            count -= 8;
        }
    };
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0)
            put(Clear);
        put(colourIndex);
    }
    put(End);
    if (count > 0)
        packed.append(char(bits & 0xFF));
    QByteArray blocks;
    blocks.append(char(2)); // the smallest code size
    for (int at = 0; at < packed.size(); at += 255) {
        const QByteArray block = packed.mid(at, 255);
        blocks.append(char(block.size()));
        blocks.append(block);
    }
    blocks.append(char(0));
    return blocks;
}

} // namespace

QByteArray EmotionManager::makeGif(const QSize &size, const QList<QColor> &colours)
{
    QByteArray gif("GIF89a");
    appendWord(gif, size.width());
    appendWord(gif, size.height());
    gif.append(char(0xF1)); // a global table of four colours
    gif.append(char(0));
    gif.append(char(0));
    for (int i = 0; i < 4; ++i) {
        const QColor colour = colours.value(i, Qt::black);
        gif.append(char(colour.red()));
        gif.append(char(colour.green()));
        gif.append(char(colour.blue()));
    }
    if (colours.size() > 1) {
        gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
        appendWord(gif, 0); // loop without end
        gif.append(char(0));
    }
    for (int frame = 0; frame < qMax(1, qMin(4, int(colours.size()))); ++frame) {
        gif.append("\x21\xF9\x04\x00", 4);
        appendWord(gif, 10);
        gif.append(char(0));
        gif.append(char(0));
        gif.append(char(0x2C));
        appendWord(gif, 0);
        appendWord(gif, 0);
        appendWord(gif, size.width());
        appendWord(gif, size.height());
        gif.append(char(0));
        gif.append(solidFrameData(size.width() * size.height(), frame));
    }
    gif.append(char(0x3B));
    return gif;
}
