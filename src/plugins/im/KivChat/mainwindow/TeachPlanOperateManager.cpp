/*
 * Opens the windows that import or export a class's teaching plan. A request looks up the class,
 * builds a web address with its ids and name in the query, wraps the address in a JSON object of
 * window options, and passes that to the bridge together with a window name. One bridge and one
 * web view serve all requests, so the school and course are set on the bridge before each window
 * opens. The single instance is created on first use and destroyed with the application object.
 */
#include "mainwindow/TeachPlanOperateManager.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivHomework/LMSBridge.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebView.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

using namespace KivEngine;

namespace {

const QString ImportWindow = QStringLiteral("TeachPlanImportFromQuorvelin");
const QString ExportWindow = QStringLiteral("TeachPlanExportToQuorvelin");

TeachPlanOperateManager *g_instance = nullptr;

// The manager goes while the application object still stands (its post routines run first in
// its destructor), so that its web view is not left to static destruction.
void destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

QString withQuery(const QString &base, const QString &path, const QList<QPair<QString, QString>> &items)
{
    QUrl url(KivUtils::urlSplicing(base, path));
    QUrlQuery query;
    // addQueryItem takes percent sequences as already encoded, so values are encoded first. A
    // class named "A&B" goes in as "A%26B" and stays one value instead of being split at the
    // ampersand.
    for (const auto &item : items)
        query.addQueryItem(item.first, QString::fromUtf8(QUrl::toPercentEncoding(item.second)));
    // The query is already fully encoded, so it is set and read back in that form and not encoded
    // a second time.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

// The options both windows share; the callers add the address. The export window passes a title
// height of 50 and true, the import window 30 and false.
QJsonObject commonOptions(const QString &size, int titleHeight, bool banDoubleClick)
{
    return {{QStringLiteral("size"), size},
            {QStringLiteral("windowModality"), false},
            {QStringLiteral("windowStretchable"), true},
            {QStringLiteral("titleHeight"), titleHeight},
            {QStringLiteral("titleWidthCuts"), 60},
            {QStringLiteral("titleMargins"), QStringLiteral("100,250")},
            {QStringLiteral("banDbclickSwitchNormalMax"), banDoubleClick},
            {QStringLiteral("type"), QStringLiteral("teachPlanOperate")}};
}

} // namespace

// The first call creates a web view, so it needs a running application object and belongs on the
// GUI thread; the check has no lock. Callers must not keep the pointer past the application's end.
TeachPlanOperateManager *TeachPlanOperateManager::instance()
{
    if (!g_instance) {
        g_instance = new TeachPlanOperateManager;
        // Registered right after creation, so an application that never asks for the manager has
        // nothing to destroy.
        qAddPostRoutine(destroyInstance);
    }
    return g_instance;
}

TeachPlanOperateManager::TeachPlanOperateManager()
{
    auto *view = new KivWebView(nullptr);
    view->setTheme(KivWebView::Light);
    m_view = view;
    m_bridge = new LMSBridge(QString(), QString(), view, nullptr, false, nullptr);
}

TeachPlanOperateManager::~TeachPlanOperateManager()
{
    // The bridge was built with the view, so it goes first. Deleting a null view pointer would do
    // nothing.
    delete m_bridge;
    delete m_view.data();
}

QString TeachPlanOperateManager::exportAddress(quint64 courseId, const QString &className)
{
    // The same number serves as course id and class id in this address.
    const QString id = QString::number(courseId);
    return withQuery(CoreEngine::instance()->webBaseUrl(), QStringLiteral("/client/lms/desktop/save-to-quorvelin/activity-select"),
                     {{QStringLiteral("courseId"), id},
                      {QStringLiteral("role"), QStringLiteral("teacher")},
                      {QStringLiteral("classId"), id},
                      {QStringLiteral("className"), className},
                      {QStringLiteral("from"), QStringLiteral("saveToQuorvelin")},
                      {QStringLiteral("lms"), QStringLiteral("7")},
                      {QStringLiteral("isImSubWindow"), QStringLiteral("true")}});
}

// Unlike the export address, this one carries the school id, passes the class name as courseName
// and starts from a different base address.
QString TeachPlanOperateManager::importAddress(quint64 courseId, quint64 schoolId, const QString &className)
{
    return withQuery(KivUtils::getQuorvelinDoamin(), QStringLiteral("/explore"),
                     {{QStringLiteral("courseId"), QString::number(courseId)},
                      {QStringLiteral("role"), QStringLiteral("manager")},
                      {QStringLiteral("schoolId"), QString::number(schoolId)},
                      {QStringLiteral("courseName"), className},
                      {QStringLiteral("createPortal"), QStringLiteral("6")},
                      {QStringLiteral("lms"), QStringLiteral("7")},
                      {QStringLiteral("isImSubWindow"), QStringLiteral("true")}});
}

QJsonObject TeachPlanOperateManager::exportOptions(const QString &address)
{
    QJsonObject options = commonOptions(QStringLiteral("572*500"), 50, true);
    options.insert(QStringLiteral("url"), address);
    options.insert(QStringLiteral("newUrl"), QString());
    return options;
}

QJsonObject TeachPlanOperateManager::importOptions(const QString &address)
{
    QJsonObject options = commonOptions(QStringLiteral("1062*700"), 30, false);
    options.insert(QStringLiteral("quorvelinTitleBar"), QJsonObject());
    options.insert(QStringLiteral("url"), address);
    return options;
}

void TeachPlanOperateManager::openTeachPlanWindow(const ClusterID &id, int type)
{
    // Without the class's information there is no school id or name for the address, so no window
    // opens and the bridge keeps its previous school and course.
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (!info) {
        qInfo() << "teaching-plan window without the class" << id.toString();
        return;
    }
    m_bridge->setSchoolId(QString::number(info->schoolId));
    m_bridge->setCourseId(QString::number(id.id()));
    // Any type other than ImportFromQuorvelin counts as an export, including values not known
    // here.
    const bool exporting = type != ImportFromQuorvelin;
    const QJsonObject options = exporting ? exportOptions(exportAddress(id.id(), info->name))
                                          : importOptions(importAddress(id.id(), info->schoolId, info->name));
    qInfo() << "teaching-plan window" << (exporting ? ExportWindow : ImportWindow) << "for" << id.toString();
    // The options travel as compact JSON text. The window name is chosen by the same flag as the
    // options, so the two always belong to the same operation.
    m_bridge->openSubWindow(QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact)),
                            exporting ? ExportWindow : ImportWindow);
}
