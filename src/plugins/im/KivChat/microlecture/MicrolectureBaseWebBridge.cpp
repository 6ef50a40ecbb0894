#include "microlecture/MicrolectureBaseWebBridge.h"

#include "microlecture/MicrolectureBaseWidget.h"

#include <QtDebug>

MicrolectureBaseWebBridge::MicrolectureBaseWebBridge(KivWebView *view, QObject *parent)
    : KivWebBridge(view, parent)
{
}

MicrolectureBaseWidget *MicrolectureBaseWebBridge::page(const char *slot) const
{
    auto *widget = qobject_cast<MicrolectureBaseWidget *>(parent());
    if (!widget)
        qWarning() << "micro-lecture bridge without its page:" << slot;
    return widget;
}

QString MicrolectureBaseWebBridge::getDrafts(QString cbkey)
{
    auto *widget = page("getDrafts");
    return widget ? widget->getDrafts(cbkey) : QString();
}

int MicrolectureBaseWebBridge::getDraftsNumber(QString cbkey)
{
    auto *widget = page("getDraftsNumber");
    return widget ? widget->getDraftsNumber(cbkey) : 0;
}

QString MicrolectureBaseWebBridge::getUploadList(QString cbkey)
{
    auto *widget = page("getUploadList");
    return widget ? widget->getUploadList(cbkey) : QString();
}

void MicrolectureBaseWebBridge::recordMicrolecture(QString requestData, QString cbkey)
{
    if (auto *widget = page("recordMicrolecture"))
        widget->recordMicrolecture(requestData, cbkey);
}

void MicrolectureBaseWebBridge::createCollection(QString requestData, QString cbkey)
{
    if (auto *widget = page("createCollection"))
        widget->createCollection(requestData, cbkey);
}

void MicrolectureBaseWebBridge::editMicrolecture(QString requestData, QString cbkey)
{
    if (auto *widget = page("editMicrolecture"))
        widget->editMicrolecture(requestData, cbkey);
}

void MicrolectureBaseWebBridge::editCollection(QString requestData, QString cbkey)
{
    if (auto *widget = page("editCollection"))
        widget->editCollection(requestData, cbkey);
}

void MicrolectureBaseWebBridge::editDraft(QString requestData, QString cbkey)
{
    if (auto *widget = page("editDraft"))
        widget->editDraft(requestData, cbkey);
}

void MicrolectureBaseWebBridge::reUpload(QString requestData, QString cbkey)
{
    if (auto *widget = page("reUpload"))
        widget->reUpload(requestData, cbkey);
}

void MicrolectureBaseWebBridge::deleteMicrolecture(QString requestData, QString cbkey)
{
    if (auto *widget = page("deleteMicrolecture"))
        widget->deleteMicrolecture(requestData, cbkey);
}

void MicrolectureBaseWebBridge::deleteDraft(QString requestData, QString cbkey)
{
    if (auto *widget = page("deleteDraft"))
        widget->deleteDraft(requestData, cbkey);
}

void MicrolectureBaseWebBridge::shareMicrolecture(QString requestData)
{
    if (auto *widget = page("shareMicrolecture"))
        widget->shareMicrolecture(requestData);
}

void MicrolectureBaseWebBridge::downloadMicrolecture(QString requestData)
{
    if (auto *widget = page("downloadMicrolecture"))
        widget->downloadMicrolecture(requestData);
}
