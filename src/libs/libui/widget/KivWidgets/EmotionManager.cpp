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
