#pragma once

#include "kivtransferengine_export.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QObject>
#include <QString>

// Stand-in of the host's transfer list. A plug-in asks for a download by emitting
// signalAddDownloadFile on the instance; the host downloads the address into the path and
// shows it in its list. Here every request is recorded ("signalAddDownloadFile", with its six
// arguments) and nothing is downloaded.
class KIVTRANSFERENGINE_EXPORT FileTransferState : public QObject
{
    Q_OBJECT
public:
    static FileTransferState *instance();

    CallRecorder &recorder() { return m_recorder; }

signals:
    void signalAddDownloadFile(QString url, QString path, QString name, int type, QString extra1, QString extra2);

private:
    explicit FileTransferState(QObject *parent = nullptr);

    CallRecorder m_recorder;
};
