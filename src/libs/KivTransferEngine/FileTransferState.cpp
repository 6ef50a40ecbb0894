/*
 * Emitting signalAddDownloadFile on the shared instance is itself the request: the constructor
 * connects the signal to a lambda that records the six arguments in signal order. The callback
 * given to StandIn empties that record.
 */
#include "FileTransferState.h"

#include <KivCommonEngine/StandIn.h>

FileTransferState *FileTransferState::instance()
{
    static FileTransferState *state = new FileTransferState;
    return state;
}

FileTransferState::FileTransferState(QObject *parent)
    : QObject(parent)
{
    StandIn::adopt(this, [this]() { m_recorder.clear(); });
    connect(this, &FileTransferState::signalAddDownloadFile, this,
            [this](const QString &url, const QString &path, const QString &name, int type, const QString &extra1,
                   const QString &extra2) {
                m_recorder.record(QStringLiteral("signalAddDownloadFile"), {url, path, name, type, extra1, extra2});
            });
}
