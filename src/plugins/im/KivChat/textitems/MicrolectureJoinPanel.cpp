/*
 * Keeps one maker function and calls it when a panel is wanted. A caller has to be ready for a
 * null panel, which comes with one of two log lines: no maker, or a maker that returned nothing.
 */
#include "MicrolectureJoinPanel.h"

#include "common/Translate.h"

#include <QWidget>
#include <QtDebug>

namespace {

MicrolectureJoinPanel::Maker &registered()
{
    // Built on the first call, so a maker can be registered even during static initialisation.
    static MicrolectureJoinPanel::Maker maker;
    return maker;
}

} // namespace

void MicrolectureJoinPanel::setMaker(Maker maker)
{
    registered() = std::move(maker);
}

bool MicrolectureJoinPanel::hasMaker()
{
    return bool(registered());
}

QWidget *MicrolectureJoinPanel::make(quint64 collectionId, quint64 inviterUid, int joinStatus)
{
    const Maker &maker = registered();
    if (!maker) {
        qWarning() << "no collection invitation panel registered, collection:" << collectionId;
        return nullptr;
    }
    QWidget *panel = maker(collectionId, inviterUid, joinStatus);
    if (!panel)
        qWarning() << "the collection invitation panel was not made, collection:" << collectionId;
    return panel;
}

QString MicrolectureJoinPanel::permissionCancelledText()
{
    return KivChat::trId("ID_microlecturejoin_CollaboratorPermissionHasBeenCancelled");
}
