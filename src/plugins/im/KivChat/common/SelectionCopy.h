#pragma once

#include "kivchat_export.h"

#include <QList>
#include <QString>
#include <QTextDocumentFragment>

class QMimeData;

namespace KivChat {

// One row's part of a copy of selected text.
struct SelectionPart
{
    QString sender;                  // named before the text when several rows are copied
    QTextDocumentFragment fragment;  // the row's selection
    bool first = false;              // the first of the rows selected: no empty line before it
};

// The copy of selected rows: the editor's XML document under its MIME type, the plain text under
// the desktop's type and as text. With several rows each part starts with "name:" and an empty
// line stands between them.
KIVCHAT_EXPORT QMimeData *selectionMimeData(const QList<SelectionPart> &parts, bool several);

} // namespace KivChat
