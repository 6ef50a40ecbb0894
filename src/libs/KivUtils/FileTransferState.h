#pragma once

#include "kivutils_export.h"

#include <QObject>
#include <QString>

// The host's transfer list. Pages hand it downloads by emitting signalAddDownloadFile on the
// instance; the host carries them out and shows them. It keeps no state.
class KIVUTILS_EXPORT FileTransferState : public QObject
{
    Q_OBJECT
public:
    static FileTransferState *instance();

signals:
    // The file at url goes to path; the other values are the host's own (empty and 0 here).
    void signalAddDownloadFile(const QString &url, const QString &path, const QString &extra, int kind,
                               const QString &fileId, const QString &source);

private:
    explicit FileTransferState(QObject *parent = nullptr);
};
