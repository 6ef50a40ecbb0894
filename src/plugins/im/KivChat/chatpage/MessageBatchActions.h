#pragma once

#include "kivchat_export.h"

#include <KivCommonEngine/ChatMsg.h>

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <map>
#include <set>
#include <vector>

class ChatPageContext;

// What the multi-select bar does with the ticked messages of the page (given in message-id
// order): forward them through the share tool, save their files into a local folder, or save
// them into a folder of the cloud disk, each after its confirmation. The two saves report later;
// only the page that started a task shows its result. GUI thread only.
class KIVCHAT_EXPORT MessageBatchActions : public QObject
{
    Q_OBJECT
public:
    explicit MessageBatchActions(ChatPageContext *page);

    // Each returns true when the action went ahead (the page then leaves multi-select); false
    // when nothing was taken, or the user cancelled a box, a folder choice or the forwarding.
    bool forward(const std::vector<KivEngine::ChatMsgPtr> &msgs);
    bool saveAs(const std::vector<KivEngine::ChatMsgPtr> &msgs);
    bool saveToCloud(const std::vector<KivEngine::ChatMsgPtr> &msgs);

    // The messages each save takes, in the order given: files and pictures for save as (not
    // "kivdoc" or "kivppt" files), and homework too for the cloud disk (not "kivdoc" files).
    static std::vector<KivEngine::ChatMsgPtr> takenForSaveAs(const std::vector<KivEngine::ChatMsgPtr> &msgs);
    static std::vector<KivEngine::ChatMsgPtr> takenForCloud(const std::vector<KivEngine::ChatMsgPtr> &msgs);
    // The messages' content "shareId"s, joined by ",".
    static QString shareIdList(const std::vector<KivEngine::ChatMsgPtr> &msgs);
    // What the cloud service's reply says of a task of that many items: one "data" item per
    // message at its place, saved when its "errNo" is 0; an item without an answer, or without
    // a number, was not saved.
    struct CloudAnswer
    {
        int saved = 0;
        int failed = 0;
    };
    static CloudAnswer readCloudAnswer(const QJsonObject &jsonData, int items);
    // The result text of a save: all saved, some failed, all failed.
    static QString resultText(bool hasError, bool hasSuccess);

    // The engines' reports; those of tasks this page did not start are ignored.
    void onBatchSaveAsFinished(const QString &taskId, bool hasError, bool hasSuccess);
    void onBatchSaveToCloudTaskFinish(const QString &taskId, const QJsonObject &jsonData, int networkError,
                                      int errorNo);

private:
    // The "save n files" confirmation; true on Ok (and the page still there).
    bool confirmCount(int count);
    void popup(const QString &text) const;

    ChatPageContext *m_page;
    std::set<QString> m_saveAsTasks;
    std::map<QString, std::vector<KivEngine::ChatMsgPtr>> m_cloudSaveTasks;
};
