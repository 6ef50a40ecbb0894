/*
 * Creates the shared signal hub on first use; its reset handler has nothing to clear.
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
    StandIn::adopt(this, []() {});
}
