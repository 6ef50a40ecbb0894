/*
 * Passes calls from the page's script on to the page widget through one template, handTo. A slot
 * names the widget's member function to call and adds its own arguments; page() finds the widget
 * and handTo makes the call or gives a default answer. The widget is looked up from the QObject
 * parent at each call and not stored, so the parent passed to the constructor decides where calls
 * arrive.
 */
#include "microlecture/MicrolectureBaseWebBridge.h"

#include "microlecture/MicrolectureBaseWidget.h"

#include <QtDebug>

#include <utility>

namespace {

// The page's answer to a call, or an empty answer without the page.
template<typename R, typename... Params, typename... Args>
R handTo(MicrolectureBaseWidget *widget, R (MicrolectureBaseWidget::*call)(Params...), Args &&...args)
{
    // R() is an empty QString for the text getters, 0 for getDraftsNumber and nothing for void, so
    // one template serves all the slots.
    if (!widget)
        return R();
    return (widget->*call)(std::forward<Args>(args)...);
}

} // namespace

MicrolectureBaseWebBridge::MicrolectureBaseWebBridge(KivWebView *view, QObject *parent)
    : KivWebBridge(view, parent)
{
}

MicrolectureBaseWidget *MicrolectureBaseWebBridge::page(const char *slot) const
{
    // A parent of another class gives null here just as no parent does. The slot text serves the
    // log alone and does not choose what is called.
    auto *widget = qobject_cast<MicrolectureBaseWidget *>(parent());
    if (!widget)
        qWarning() << "micro-lecture bridge without its page:" << slot;
    return widget;
}

QString MicrolectureBaseWebBridge::getDrafts(QString cbkey)
{
    return handTo(page("getDrafts"), &MicrolectureBaseWidget::getDrafts, cbkey);
}

int MicrolectureBaseWebBridge::getDraftsNumber(QString cbkey)
{
    return handTo(page("getDraftsNumber"), &MicrolectureBaseWidget::getDraftsNumber, cbkey);
}

QString MicrolectureBaseWebBridge::getUploadList(QString cbkey)
{
    return handTo(page("getUploadList"), &MicrolectureBaseWidget::getUploadList, cbkey);
}

void MicrolectureBaseWebBridge::recordMicrolecture(QString requestData, QString cbkey)
{
    // C++ allows returning a void expression from a void function, which lets the void slots keep
    // the same form as the getters.
    return handTo(page("recordMicrolecture"), &MicrolectureBaseWidget::recordMicrolecture, requestData, cbkey);
}

void MicrolectureBaseWebBridge::createCollection(QString requestData, QString cbkey)
{
    return handTo(page("createCollection"), &MicrolectureBaseWidget::createCollection, requestData, cbkey);
}

void MicrolectureBaseWebBridge::editMicrolecture(QString requestData, QString cbkey)
{
    return handTo(page("editMicrolecture"), &MicrolectureBaseWidget::editMicrolecture, requestData, cbkey);
}

void MicrolectureBaseWebBridge::editCollection(QString requestData, QString cbkey)
{
    return handTo(page("editCollection"), &MicrolectureBaseWidget::editCollection, requestData, cbkey);
}

void MicrolectureBaseWebBridge::editDraft(QString requestData, QString cbkey)
{
    return handTo(page("editDraft"), &MicrolectureBaseWidget::editDraft, requestData, cbkey);
}

void MicrolectureBaseWebBridge::reUpload(QString requestData, QString cbkey)
{
    return handTo(page("reUpload"), &MicrolectureBaseWidget::reUpload, requestData, cbkey);
}

void MicrolectureBaseWebBridge::deleteMicrolecture(QString requestData, QString cbkey)
{
    return handTo(page("deleteMicrolecture"), &MicrolectureBaseWidget::deleteMicrolecture, requestData, cbkey);
}

void MicrolectureBaseWebBridge::deleteDraft(QString requestData, QString cbkey)
{
    return handTo(page("deleteDraft"), &MicrolectureBaseWidget::deleteDraft, requestData, cbkey);
}

void MicrolectureBaseWebBridge::shareMicrolecture(QString requestData)
{
    return handTo(page("shareMicrolecture"), &MicrolectureBaseWidget::shareMicrolecture, requestData);
}

void MicrolectureBaseWebBridge::downloadMicrolecture(QString requestData)
{
    return handTo(page("downloadMicrolecture"), &MicrolectureBaseWidget::downloadMicrolecture, requestData);
}
