#pragma once

#include "kivcommon_export.h"

#include "CloudFolderSelectBaseWidget.h"

#include <KivCommonEngine/CallRecorder.h>

#include <QString>

class QListWidget;

// The host's picker of a cloud-disk folder or question-bank categories. The stand-in lists a
// few folders with OK and Cancel; tests choose through choose() and the buttons, and read what
// pickers were made from recorder() ("made": type, share id).
class KIVCOMMON_EXPORT CloudFolderSelectWidget : public CloudFolderSelectBaseWidget
{
    Q_OBJECT
public:
    enum FolderType {
        MyCloudDisk = 0,
        Homework = 1,
        QuestionBank = 4,
        TestPaperBank = 5
    };

    CloudFolderSelectWidget(FolderType type, QWidget *parent, quint64 shareId);

    FolderType folderType() const { return m_type; }
    quint64 shareId() const { return m_shareId; }
    // The question-bank categories chosen, as the service takes them ("12,15").
    QString getSelectedCategoryIds() const { return m_categoryIds; }

    // The user picks a folder (and categories), as a click on the list would.
    void choose(qint64 folderId, const QString &categoryIds = QString());
    // The OK and Cancel buttons.
    void clickOk();
    void clickCancel();

    static CallRecorder &recorder();

private:
    FolderType m_type;
    quint64 m_shareId;
    QString m_categoryIds;
    QListWidget *m_list = nullptr;
};
