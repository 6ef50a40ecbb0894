#pragma once

#include "kivchat_export.h"

#include <QString>

#include <functional>

class QWidget;

// The collection invitation panel that an invitation card shows in its dialog. The panel belongs
// to the micro-lecture pages, a floor above the rows, so the pages register here what makes it.
// A made panel declares the signal accept() (no arguments): the collection was joined, or may
// be entered; the card's dialog closes accepted on it.
class KIVCHAT_EXPORT MicrolectureJoinPanel
{
public:
    // What the service's join status means to the panel and the card; any other value: the
    // collaborator permission has been cancelled.
    enum JoinStatus : int {
        MayJoin = 1,
        MayEnter = 2
    };

    // A new panel without a parent for the collection, invited to by inviterUid.
    using Maker = std::function<QWidget *(quint64 collectionId, quint64 inviterUid, int joinStatus)>;

    // Replaces the maker; an empty one removes it. GUI thread only.
    static void setMaker(Maker maker);
    static bool hasMaker();
    // A new panel from the maker; null (logged) when none is registered or it made none.
    static QWidget *make(quint64 collectionId, quint64 inviterUid, int joinStatus);

    // What the user is told when the inviter took the collaborator permission back.
    static QString permissionCancelledText();

    MicrolectureJoinPanel() = delete;
};
