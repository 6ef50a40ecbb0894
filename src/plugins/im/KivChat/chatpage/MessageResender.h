#pragma once

#include "kivchat_export.h"

#include <QModelIndex>
#include <QString>

class ChatPageContext;

// Sends a failed message again by the path its row's kind and transfer state call for: a plain
// resend, an upload of the local file again, a new share of a file already on the server, a
// resend of a picture or of a class notice. A picture sent again from its local file goes
// through a copy of its own in the run's private folder. GUI thread only.
class KIVCHAT_EXPORT MessageResender
{
public:
    static void resendByMsg(ChatPageContext *page, const QModelIndex &index);
    // A new file in the run's private picture folder for a copy of source, its suffix the one
    // its content's MIME type names (source's own when the type knows it); empty when source
    // holds no picture or no file can be made.
    static QString pictureCopyPath(const QString &source);
};
