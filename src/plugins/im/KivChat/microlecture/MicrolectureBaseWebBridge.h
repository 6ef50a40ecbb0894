#pragma once

#include "kivchat_export.h"

#include <KivWebControl/KivWebBridge.h>

#include <QString>

class MicrolectureBaseWidget;

// The micro-lecture pages' script bridge: each slot hands the page's request, unchanged, to the
// slot of the same name of its Qt parent, the page widget, and returns its answer. Without
// that parent a slot does nothing and a getter answers empty or 0. Subclasses add the slots
// of their own page.
class KIVCHAT_EXPORT MicrolectureBaseWebBridge : public KivWebBridge
{
    Q_OBJECT
public:
    MicrolectureBaseWebBridge(KivWebView *view, QObject *parent);

public slots:
    QString getDrafts(QString cbkey);
    int getDraftsNumber(QString cbkey);
    QString getUploadList(QString cbkey);
    void recordMicrolecture(QString requestData, QString cbkey);
    void createCollection(QString requestData, QString cbkey);
    void editMicrolecture(QString requestData, QString cbkey);
    void editCollection(QString requestData, QString cbkey);
    void editDraft(QString requestData, QString cbkey);
    void reUpload(QString requestData, QString cbkey);
    void deleteMicrolecture(QString requestData, QString cbkey);
    void deleteDraft(QString requestData, QString cbkey);
    void shareMicrolecture(QString requestData);
    void downloadMicrolecture(QString requestData);

private:
    // The page widget, or null (logged with the slot's name).
    MicrolectureBaseWidget *page(const char *slot) const;
};
