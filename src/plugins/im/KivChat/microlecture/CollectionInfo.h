#pragma once

#include "kivchat_export.h"

#include <QPixmap>
#include <QString>
#include <QtGlobal>

#include <vector>

// One micro-lecture collection as the collection form edits it and the page sends it to the
// service. Always held as std::shared_ptr<CollectionInfo>, shared by the page, the form and
// the request.
struct KIVCHAT_EXPORT CollectionInfo
{
    // The service's id; 0 until the service has created the collection. 64-bit: the create
    // reply's ids are (the host bus, which carries an int, is not used for it).
    quint64 collectionId = 0;
    int isOpen = 1;      // shared publicly
    int isAgree = 1;     // the user agreement accepted; the page asks first when 0
    int isCreate = 1;    // 1: a new collection, 0: an existing one
    int isVideoPage = 0; // after a save the page shows its video page again (1) or its list
    QString name;
    QString brief;
    QString coverUrl;  // the service's path of the current cover
    QString reloadUrl; // the page to load after a save, the collection's id appended
    QPixmap cover;
    std::vector<quint64> collaborators;
    // The collaborators before this edit: only the users added since are invited.
    std::vector<quint64> originalCollaborators;
};
