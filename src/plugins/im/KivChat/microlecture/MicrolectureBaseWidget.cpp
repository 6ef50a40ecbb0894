/*
 * Carries out what a micro-lecture web page asks for: recording, drafts, uploads, sharing,
 * downloads and the forms for micro-lectures and collections. A request arrives as JSON text and
 * is read through MicrolectureRequest before the local store, the service or a host object is
 * called. The forms share one path: gather data under a spinner, run a dialog, send on OK through
 * sendAgreed, refresh the page, then emit agreeSignal to close the dialog. Waiting for a reply
 * runs a nested event loop in which the page may be deleted, so callers hold a QPointer and test
 * it before they use a member again.
 */
#include "microlecture/MicrolectureBaseWidget.h"

#include "chatpage/SafeFileCopy.h"
#include "common/Translate.h"
#include "microlecture/CreateCollectionWidget.h"
#include "microlecture/CreateMicrolectureWidget.h"
#include "microlecture/MicrolectureManager.h"
#include "microlecture/MicrolectureRequest.h"
#include "microlecture/MicrolectureServiceReply.h"

#include <KivCommon/ImSignalObject.h>
#include <KivCommon/MicrolecturePreviewWidget.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivTransferEngine/FileTransferState.h>
#include <KivTransferEngine/FileUploadManager.h>
#include <KivUtils/KivNetworkAccessManager.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWebControl/KivWebBridge.h>
#include <KivWebControl/KivWebView.h>
#include <KivWebControl/QCefWebPage.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivModal.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>
#include <KivWidgets/kivmessagebox>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <QtDebug>

#include <limits>
#include <optional>

using KivChat::trId;

namespace {

constexpr int NonClientHeight = 60;

const QString EditLecturePath = QStringLiteral("/api/microlecture.api.php?action=editLecture");
const QString GetConfigPath = QStringLiteral("/api/microlecture.api.php?action=getConfig");
// The collection requests are sent without the leading "/", as the service's pages send them.
const QString CollectionPathFormat = QStringLiteral("api/microlecture.api.php?action=%1");

QString myUidText()
{
    return QString::number(KivEngine::CoreEngine::instance()->myUid());
}

// A null picture gives empty bytes. They are still a QByteArray, so postSave sends them as an
// image part without content.
QByteArray pngBytes(const QPixmap &cover)
{
    QByteArray bytes;
    if (cover.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    cover.save(&buffer, "PNG");
    return bytes;
}

// The ids as the service lists them: "1,2,3" (empty for none).
QString idText(const std::vector<quint64> &ids)
{
    QString text;
    for (const quint64 id : ids)
        text += QString::number(id) + QLatin1Char(',');
    // Takes off the last comma: 7 and 12 build "7,12," and become "7,12". On an empty text chop
    // does nothing.
    text.chop(1);
    return text;
}

// Whether the user accepted the user agreement: yes unless the page says otherwise.
int agreed(const MicrolectureRequest &request)
{
    // Only a field that is present and false gives 0; an absent field counts as agreement.
    return request.has("isAgree") && !request.flag("isAgree") ? 0 : 1;
}

// Waits for the reply until the deadline; one still running then is aborted (and so finished,
// with an error).
void waitForFinished(QNetworkReply *reply, const QDeadlineTimer &deadline)
{
    // A finished reply does not emit finished again, so the loop below would run until the timer
    // ended it.
    if (reply->isFinished())
        return;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Once the deadline has passed the remaining time is 0, and the timer fires on the loop's
    // first turn. A second wait on the same deadline therefore gets only what the first one left.
    timer.start(int(qMax<qint64>(0, deadline.remainingTime())));
    loop.exec();
    if (!reply->isFinished()) {
        qInfo() << "micro-lecture page: the cover did not come in time";
        reply->abort();
    }
}

// A directory does not count, nor does an empty path.
bool fileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool isWebAddress(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

} // namespace

MicrolectureBaseWidget::MicrolectureBaseWidget(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MicrolectureBaseWidget"));
    m_webView = new KivWebView(this);
    m_webView->setTheme(KivWebView::Light);
    m_webView->setAcceptDrops(true);
    m_webView->captureNonClientArea(NonClientHeight, QString());
    m_webView->setEnableFullScreen(true);
    m_mainLayout = new QVBoxLayout;
    m_mainLayout->setSpacing(0);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->addWidget(m_webView);
    setLayout(m_mainLayout);
    // Gives getDrafts the valid answer {"list":[]} as long as no drafts have been put in.
    m_draftList = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("list"), QJsonArray()}}).toJson(QJsonDocument::Compact));
}

MicrolectureBaseWidget::~MicrolectureBaseWidget() = default;

QString MicrolectureBaseWidget::getDrafts(QString)
{
    return m_draftList;
}

int MicrolectureBaseWidget::getDraftsNumber(QString)
{
    // Stays 0 if the query sets nothing; a negative count is answered as 0.
    int count = 0;
    MicrolectureManager::instance().queryDraftsNumber(count);
    return qMax(count, 0);
}

QString MicrolectureBaseWidget::getUploadList(QString)
{
    return m_uploadList;
}

// Starts a new recording: draft 0, duration 0 and no files. A collection id that is present but no
// int is refused instead of being taken as 0, which would put the recording among the user's own
// micro-lectures.
void MicrolectureBaseWidget::recordMicrolecture(QString requestData, QString)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    // No collection: the user's own micro-lectures (collection 0).
    const std::optional<int> collectionId =
        request.has("collectionId") ? request.intId("collectionId") : std::optional<int>(0);
    if (!collectionId) {
        qWarning() << "micro-lecture page: recording refused, the collection id is not an int";
        return;
    }
    startRecording(0, 0, *collectionId, request.text("collectionName"), QString(), QString());
}

// Builds a fresh record, asks the service for the collaborator limit while the spinner turns, then
// runs the form. OK does not close the dialog itself: it closes when the save has succeeded, so a
// failed save leaves the form open with what the user entered.
void MicrolectureBaseWidget::createCollection(QString requestData, QString)
{
    startLoading(trId("ID_Requesting"), this);
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    const QString reloadUrl = request.text("reloadUrl");
    auto info = std::make_shared<CollectionInfo>();
    info->isCreate = 1;
    info->isAgree = agreed(request);
    const quint64 myUid = KivEngine::CoreEngine::instance()->myUid();
    // The translated name holds XXX as the place for the user's display name. Without a contact
    // entry the record's name is left as it was.
    if (const auto me = KivEngine::ContactsEngine::instance()->userInfo(myUid, 0))
        info->name = trId("ID_Microlecture_collection").replace(QStringLiteral("XXX"), me->displayName);
    else
        qInfo() << "can not find user info:" << myUid;
    // getConfig leaves these alone when it fails, so the form then gets a limit of 0.
    int collectionMax = 0;
    int lectureMax = 0;
    int collaboratorMax = 0;
    // getConfig waits in an event loop. If the page was deleted meanwhile, even stopLoading would
    // touch a dead object.
    QPointer<MicrolectureBaseWidget> self(this);
    getConfig(collectionMax, lectureMax, collaboratorMax);
    if (!self)
        return;
    stopLoading();

    auto *form = new CreateCollectionWidget(info, nullptr);
    form->setCollaboratorCheckMax(collaboratorMax);
    KivCustomNormalDialog *dialog = makeFormDialog(form, trId("ID_Microlecture_CreateCollection"));
    connect(form, &CreateCollectionWidget::clickBtnCancel, dialog, &QDialog::reject);
    connect(form, &CreateCollectionWidget::clickBtnOk, this, [this, form, info, reloadUrl, dialog]() mutable {
        // The form's values are copied into the record first and the page's reload address is set
        // after that, so nothing the form does to the record can displace the address.
        form->getCollectionInfo(info);
        info->reloadUrl = reloadUrl;
        sendAgreed(info->isAgree, dialog, [this, info](QWidget *parent) mutable { requestCollection(info, parent); });
    });
    runFormDialog(dialog);
}

// Fills a record from the request, waits for the cover and runs the form on that same record. The
// OK handler copies nothing back, because the form edits the shared record itself.
void MicrolectureBaseWidget::editMicrolecture(QString requestData, QString)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    auto info = std::make_shared<MicrolectureInfo>();
    info->isEdit = 1;
    info->isAgree = agreed(request);
    // An id that is absent or cannot be read becomes 0. That is logged below, and the form still
    // opens.
    info->microlectureId = request.id("microlectureId").value_or(0);
    info->isPublic = request.flag("isOpen") ? 1 : 0;
    info->isVideoPage = request.flag("isVideoPage") ? 1 : 0;
    info->name = request.text("name");
    info->brief = request.text("brief");
    info->coverUrl = request.text("coverUrl");
    info->collectionId = request.id("collectionId").value_or(0);
    info->collectionName = request.text("collectionName");
    if (info->microlectureId == 0)
        qWarning() << "micro-lecture page: editMicrolecture without a micro-lecture id";

    startLoading(trId("ID_Requesting"), this);
    QPointer<MicrolectureBaseWidget> self(this);
    // Failure is not logged for this caller; the cover then stays null and the form opens without
    // it.
    fetchCover(info->coverUrl, info->cover, false);
    if (!self)
        return;
    stopLoading();

    auto *form = new CreateMicrolectureWidget(info, nullptr);
    KivCustomNormalDialog *dialog = makeFormDialog(form, trId("ID_Microlecture_EditMicrolectur"));
    connect(form, &CreateMicrolectureWidget::clickBtnCancel, dialog, &QDialog::reject);
    connect(form, &CreateMicrolectureWidget::clickBtnOk, this, [this, info, dialog]() mutable {
        sendAgreed(info->isAgree, dialog, [this, info](QWidget *parent) mutable { requestMicrolecture(info, parent); });
    });
    runFormDialog(dialog);
}

// Only starts the work: the details are asked for without waiting, and onCollectionDetail opens
// the form when they arrive. The record travels in the callback, and the spinner stays on between
// the two.
void MicrolectureBaseWidget::editCollection(QString requestData, QString)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    auto info = std::make_shared<CollectionInfo>();
    info->isCreate = 0;
    info->isAgree = agreed(request);
    info->collectionId = request.id("collectionId").value_or(0);
    info->name = request.text("name");
    info->brief = request.text("brief");
    info->isOpen = request.flag("isOpen") ? 1 : 0;
    info->isVideoPage = request.flag("isVideoPage") ? 1 : 0;
    info->coverUrl = request.text("coverUrl");
    info->reloadUrl = request.text("reloadUrl");
    if (info->collectionId == 0)
        qWarning() << "micro-lecture page: editCollection without a collection id";

    startLoading(trId("ID_Requesting"), this);
    KivHttpManager::requestMicroLectureDetail(
        QString::number(info->collectionId), 1, 0, 1, 1, false,
        [this, info](HandlerParam reply) { onCollectionDetail(reply, info); },
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
}

// Second half of editCollection: adds the collaborators and the cover to the record and opens the
// form. A failed reply is logged and the form opens with what the page sent.
void MicrolectureBaseWidget::onCollectionDetail(HandlerParam reply, std::shared_ptr<CollectionInfo> info)
{
    const MicrolectureServiceReply answer(reply);
    bool fetch = false;
    if (answer.succeeded()) {
        const QJsonObject data = answer.data();
        // The reply decides only whether a cover is fetched; the address used is the one from the
        // page's request.
        fetch = !data.value(QStringLiteral("cover")).toString().isEmpty();
        // Both lists go into one: collaborators 5 and 6 with unCollaborators 9 give 5, 6, 9.
        for (const char *list : {"collaborators", "unCollaborators"}) {
            for (const quint64 uid : MicrolectureServiceReply::uids(data.value(QLatin1String(list))))
                info->collaborators.push_back(uid);
        }
    } else {
        answer.logFailure();
    }
    // One guard serves both waits below and has to be tested after each of them.
    QPointer<MicrolectureBaseWidget> self(this);
    if (fetch) {
        fetchCover(info->coverUrl, info->cover, true);
        if (!self)
            return;
    }
    int collectionMax = 0;
    int lectureMax = 0;
    int collaboratorMax = 0;
    getConfig(collectionMax, lectureMax, collaboratorMax);
    if (!self)
        return;
    stopLoading();

    // Copied before the form can change the list; requestCollection compares with it to find the
    // users who were added.
    info->originalCollaborators = info->collaborators;
    auto *form = new CreateCollectionWidget(info, nullptr);
    form->setCollaboratorCheckMax(collaboratorMax);
    KivCustomNormalDialog *dialog = makeFormDialog(form, trId("ID_Microlecture_EditCollection"));
    connect(form, &CreateCollectionWidget::clickBtnCancel, dialog, &QDialog::reject);
    connect(form, &CreateCollectionWidget::clickBtnOk, this, [this, info, dialog]() mutable {
        sendAgreed(info->isAgree, dialog, [this, info](QWidget *parent) mutable { requestCollection(info, parent); });
    });
    runFormDialog(dialog);
}

KivCustomNormalDialog *MicrolectureBaseWidget::makeFormDialog(QWidget *form, const QString &title)
{
    auto *dialog = new KivCustomNormalDialog(0, this, Qt::WindowFlags(), nullptr, false);
    dialog->setCenterWidget(form, true);
    dialog->setTitleText(title);
    // A successful save emits this signal, and that is what closes the form with accept. A failed
    // save emits nothing, so the dialog stays open.
    connect(this, &MicrolectureBaseWidget::agreeSignal, dialog, &QDialog::accept);
    return dialog;
}

void MicrolectureBaseWidget::runFormDialog(KivCustomNormalDialog *dialog)
{
    // On the heap, not the stack: the page (its parent) may be deleted while it runs.
    QPointer<KivCustomNormalDialog> guard(dialog);
    dialog->exec();
    // The guard is null if the page went and took the dialog with it, and deleting null does
    // nothing. For the same reason no member is used after exec.
    delete guard.data();
}

// Runs the request at once when the agreement is already accepted, otherwise only after the user
// presses Agree. Any other answer sends nothing and leaves the form open.
void MicrolectureBaseWidget::sendAgreed(int isAgree, QWidget *dialog,
                                        const std::function<void(QWidget *dialog)> &request)
{
    if (isAgree != 0) {
        request(dialog);
        return;
    }
    const QString text = QStringLiteral("%1 <a style='color: #009265;'href='%2'>%3</a>")
                             .arg(trId("ID_ReadAndAgree"),
                                  KivUtils::genNembrixUrl(KivUtils::NEMBRIX_URL_USER_AGREEMENT),
                                  trId("ID_UserAgreement_Nembrix"));
    auto *box = ThemeMessageBox<1>::create(this, trId("ID_Tip"), text, KivMessageBox::Yes | KivMessageBox::No,
                                           KivMessageBox::Yes, nullptr);
    box->button(KivMessageBox::Yes)->setText(trId("ID_Agree"));
    box->button(KivMessageBox::No)->setText(trId("ID_Disagree"));
    // Not stored: the next OK asks again. The dialog may have closed while the box was open.
    QPointer<QWidget> target(dialog);
    // The request is captured by value because open returns at once, long before the answer. With
    // the page as context the connection ends with the page, so a late answer cannot reach it.
    connect(box, &KivMessageBox::buttonClicked, this, [target, request](KivMessageBox::StandardButton answer) {
        if (answer == KivMessageBox::Yes && target)
            request(target);
    });
    box->open();
}

// Turns a request with a callback into a blocking call: send starts it, and a local event loop
// runs until the callback stores the reply. An empty result means that the page was deleted during
// the wait, and the caller must then return without using a member.
HandlerParam MicrolectureBaseWidget::waitForReply(
    const std::function<void(KivHttpManager::Done, QSharedPointer<CommonPostParamPod>)> &send)
{
    // Shared with the callback, which may run after this function has returned and still needs
    // somewhere to write. The weak pointer to the loop keeps such a late call from quitting a loop
    // that is gone.
    auto holder = std::make_shared<HandlerParam>();
    auto loop = QSharedPointer<QEventLoop>::create();
    QPointer<QEventLoop> waiting(loop.data());
    send(
        [holder, waiting](HandlerParam reply) {
            *holder = reply ? reply : HandlerParam::create(-1, QString(), QByteArray(), QUrl());
            if (waiting)
                waiting->quit();
        },
        QSharedPointer<CommonPostParamPod>::create(0, this, false, false));
    // A reply for a page that is gone is dropped: stop waiting for it then.
    QPointer<MicrolectureBaseWidget> self(this);
    connect(this, &QObject::destroyed, loop.data(), &QEventLoop::quit);
    // The callback may already have run inside send. Its quit would then have had no effect on a
    // loop not yet running, and exec would wait for a reply that had already come.
    if (!*holder)
        loop->exec();
    if (!self)
        return HandlerParam();
    return *holder;
}

// Writes the limits only on success, so callers set their own starting values. False stands for a
// service failure as well as for a deleted page; callers tell the two apart with their own
// QPointer.
bool MicrolectureBaseWidget::getConfig(int &collectionMax, int &lectureMax, int &collaboratorMax)
{
    const HandlerParam reply = waitForReply([](KivHttpManager::Done done, QSharedPointer<CommonPostParamPod> pod) {
        KivHttpManager::noSetHeaderCommonPost({{QStringLiteral("UID"), myUidText()}}, done, GetConfigPath, pod);
    });
    if (!reply)
        return false;
    const MicrolectureServiceReply answer(reply);
    if (!answer.succeeded()) {
        answer.logFailure();
        return false;
    }
    const QJsonObject data = answer.data();
    collectionMax = MicrolectureServiceReply::toInt(data.value(QStringLiteral("COLLECTION_MAX")));
    lectureMax = MicrolectureServiceReply::toInt(data.value(QStringLiteral("LECTURE_MAX")));
    collaboratorMax = MicrolectureServiceReply::toInt(data.value(QStringLiteral("COLLABORATOR_MAX")));
    return true;
}

// Sends one save as a multipart post and waits for it. Returns the reply's data, or nothing when
// the page is gone or the service refused; a refusal has been shown to the user by then, so
// callers simply return.
std::optional<QJsonObject> MicrolectureBaseWidget::postSave(const QString &path, QWidget *parent,
                                                           const QList<QPair<QString, QVariant>> &fields)
{
    // The spinner is placed on the given parent, the form's dialog, rather than on the page behind
    // it.
    startLoading(trId("ID_Requesting"), parent);
    const HandlerParam reply =
        waitForReply([&path, &fields](KivHttpManager::Done done, QSharedPointer<CommonPostParamPod> pod) {
            auto multiPart = KivHttpManager::createMultiPart();
            const HttpParts parts = HttpParts::create();
            for (const auto &field : fields) {
                // The type of the value chooses the kind of part: a QByteArray becomes an image
                // and anything else a text. A text field must therefore not be passed as a
                // QByteArray.
                if (field.second.userType() == QMetaType::QByteArray)
                    KivHttpManager::appendImagePart(multiPart, field.first, field.second.toByteArray(), parts);
                else
                    KivHttpManager::appendTextPart(multiPart, field.first, field.second.toString(), parts);
            }
            KivHttpManager::noSetHeaderCommonPost(multiPart, parts, done, path, pod);
        });
    // The page is gone, so not even the spinner may be touched.
    if (!reply)
        return std::nullopt;
    // Taken away before a failure box can open over it.
    stopLoading();
    const MicrolectureServiceReply answer(reply);
    if (!answer.succeeded()) {
        answer.logFailure();
        showSaveFailure(answer.errorNo(), reply);
        return std::nullopt;
    }
    return answer.data();
}

// Saves the edited micro-lecture, refreshes the page and closes the form, in that order. The
// collection is not among the fields sent, so this request does not move the micro-lecture.
void MicrolectureBaseWidget::requestMicrolecture(std::shared_ptr<MicrolectureInfo> &info, QWidget *parent)
{
    const MicrolectureInfo &record = *info;
    const std::optional<QJsonObject> saved =
        postSave(EditLecturePath, parent,
                 {{QStringLiteral("UID"), myUidText()},
                  {QStringLiteral("lectureId"), QString::number(record.microlectureId)},
                  {QStringLiteral("coverImg"), pngBytes(record.cover)},
                  {QStringLiteral("name"), record.name},
                  {QStringLiteral("intro"), record.brief},
                  {QStringLiteral("isOpen"), QString::number(record.isPublic)}});
    // Returning before agreeSignal keeps the form open after a failure, so the user can press OK
    // again.
    if (!saved)
        return;
    reloadAfterSave(info->isVideoPage);
    emit agreeSignal();
}

// Creates or edits a collection, sends the invitations, brings the page up to date and closes the
// form. Nothing after the post happens unless the save succeeded.
void MicrolectureBaseWidget::requestCollection(std::shared_ptr<CollectionInfo> &info, QWidget *parent)
{
    const CollectionInfo &record = *info;
    const QString action = record.isCreate != 0 ? QStringLiteral("createCollection") : QStringLiteral("editCollection");
    const std::optional<QJsonObject> saved =
        postSave(CollectionPathFormat.arg(action), parent,
                 {{QStringLiteral("UID"), myUidText()},
                  {QStringLiteral("collectionId"), QString::number(record.collectionId)},
                  {QStringLiteral("coverImg"), pngBytes(record.cover)},
                  {QStringLiteral("name"), record.name},
                  {QStringLiteral("intro"), record.brief},
                  {QStringLiteral("collaboratorUids"), idText(record.collaborators)},
                  {QStringLiteral("isOpen"), QString::number(record.isOpen)}});
    if (!saved)
        return;

    // Only the users added in this edit are invited; everyone, for a new collection.
    std::vector<quint64> invitees = info->collaborators;
    if (info->isCreate == 0) {
        const std::vector<quint64> &before = info->originalCollaborators;
        // Users 5 and 6 before and 5, 6, 9 now leave 9 to invite. Someone removed in this edit is
        // in neither result and is not told here.
        invitees.erase(std::remove_if(invitees.begin(), invitees.end(),
                                      [&before](quint64 uid) {
                                          return std::find(before.begin(), before.end(), uid) != before.end();
                                      }),
                       invitees.end());
    } else {
        // A new collection gets its id from this reply. It must be in the record before the
        // invitations and the reload address are built from it.
        info->collectionId = MicrolectureServiceReply::toId(saved->value(QStringLiteral("collectionId")));
        if (info->collectionId == 0)
            qWarning() << "micro-lecture page: createCollection reply without a collection id";
    }
    ShareToChatTool::instance()->shareInviteMicrolecture(info->cover, info->collectionId, info->name, invitees,
                                                         idText(invitees));

    if (!info->reloadUrl.isEmpty()) {
        // The id is simply added at the end, so the page has to send an address that is ready for
        // it: one ending in "id=" becomes "id=42" for collection 42.
        info->reloadUrl += QString::number(info->collectionId);
        // The finished address is the one tested below, after base and path have been joined.
        const QUrl address(KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(), info->reloadUrl),
                           QUrl::TolerantMode);
        // The page's address stays on the service's site.
        if (KivWebView::isServiceAddress(address))
            m_webView->load(address, QString());
        else
            qWarning() << "micro-lecture page: a reload address off the service's site, length"
                       << info->reloadUrl.size() << "- not loaded";
    } else {
        // Without a reload address the page stays loaded and its script refreshes the list.
        reloadAfterSave(info->isVideoPage);
    }
    // Reached also when the reload address was refused, since the collection itself has been saved
    // and the form is done.
    emit agreeSignal();
}

void MicrolectureBaseWidget::reloadAfterSave(int isVideoPage)
{
    // Without a bridge there is no script to call; the save stands, and the page is just not
    // refreshed.
    if (!m_webBridge)
        return;
    // These are functions of the page's script, so the names must match the ones the page defines.
    m_webBridge->callJs(isVideoPage != 0 ? QStringLiteral("requestVideoPage")
                                         : QStringLiteral("reloadMicrolectureList"),
                        QString());
}

void MicrolectureBaseWidget::showSaveFailure(int errorNo, const HandlerParam &reply)
{
    // The micro-lecture table is asked first, since it knows the service's own error numbers.
    QString text = MicrolectureManager::instance().getErrorInfo(errorNo);
    // A number the table does not know: what went wrong with the transfer, never nothing.
    if (text.isEmpty())
        text = KivEngine::WebProxyError::convertResponseError(reply);
    ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information), text,
                                    KivMessageBox::Ok, KivMessageBox::Ok);
}

// Downloads a cover and waits for it, following one redirection. The picture is written to cover
// only when it could be read, so on failure the caller's value stays. The waits may outlive the
// page: nothing after them uses a member, and both references must belong to something the caller
// keeps alive.
void MicrolectureBaseWidget::fetchCover(const QString &coverPath, QPixmap &cover, bool logFailure)
{
    // It has no parent, because the page may be deleted during a wait while the manager and its
    // reply are still in use; the last line releases it.
    auto *manager = new KivNetworkAccessManager;
    // The form opens with or without its cover, within this time however slow the service is.
    const QDeadlineTimer deadline(m_coverTimeoutMs);
    const QUrl address(QStringLiteral("%1/%2").arg(KivEngine::CoreEngine::instance()->webBaseUrl(), coverPath));
    QNetworkReply *reply = manager->get(QNetworkRequest(address));
    waitForFinished(reply, deadline);
    bool redirected = KivUtils::isRedirecting(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
    if (redirected) {
        // Resolving completes a relative target from the address just asked. The reply is still
        // needed for this, so it is released only afterwards.
        const QUrl target = reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        qInfo() << "Redirection: " << target.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        reply->deleteLater();
        // Only to another web address: never a file of this computer.
        if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https")) {
            // Waits on the same deadline: if 5 seconds were allowed and the first reply took 4,
            // this one has 1.
            reply = manager->get(QNetworkRequest(target));
            waitForFinished(reply, deadline);
            // One redirection is followed, a second is not.
            redirected = KivUtils::isRedirecting(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        } else {
            // Null marks a refused target, which the tests below treat as a failure.
            reply = nullptr;
        }
    }
    // The redirection test is needed besides the error, because a second redirection that is not
    // followed can end without an error and has no picture to give.
    if (reply && reply->error() == QNetworkReply::NoError && !redirected) {
        // Whatever format the service stored it in (PNG, JPEG, ...).
        QPixmap picture;
        if (picture.loadFromData(reply->readAll()))
            cover = picture;
        else
            qWarning() << "micro-lecture page: a cover that is no picture";
    } else if (logFailure) {
        qInfo() << QStringLiteral("networkError=%1, errorString=%2")
                       .arg(reply ? int(reply->error()) : -1)
                       .arg(reply ? reply->errorString() : QStringLiteral("redirected off the web"));
    }
    if (reply)
        reply->deleteLater();
    manager->deleteLater();
}

// Opens a preview of a local draft, from which the user can finish it or go on recording.
void MicrolectureBaseWidget::editDraft(QString requestData, QString)
{
    const int draftId = MicrolectureRequest(jsonStrConvertToJsonObject(requestData)).localId("microlectureId", "editDraft");
    // localId answers 0 for an id it cannot use, and here no draft is looked up for that.
    if (draftId == 0)
        return;
    MicrolectureManager::Record record;
    MicrolectureManager::instance().queryDraftMicrolecture(draftId, record);
    // A draft needs both its video and its kivdb file; with either one lost the user is offered
    // its deletion instead of a preview.
    if (!record || !fileExists(record->videoPath) || !fileExists(record->kivdbFilePath)) {
        qInfo() << "micro-lecture page: draft" << draftId << (record ? "has lost a file" : "not found");
        offerDraftDeletion(draftId);
        return;
    }
    // The host bus carries a collection as an int; a draft beyond it is shown, not continued.
    const bool collectionFits = record->collectionId <= quint64(std::numeric_limits<int>::max());
    // A collection id of 3000000000 is above the int limit of 2147483647. It becomes 0 here, and
    // canContinue is false, so the draft is not offered for continuing under a wrong collection.
    const int collectionId = collectionFits ? int(record->collectionId) : 0;
    // A draft exactly as long as ContinueLimit can no longer be continued.
    const bool canContinue = record->duration < ContinueLimit && collectionFits;
    auto *preview = new MicrolecturePreviewWidget(false);
    // The preview has no parent to delete it, so closing it is what frees it.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    connect(preview, &MicrolecturePreviewWidget::closeBtnClicked, this, [preview]() { preview->close(); });
    connect(preview, &MicrolecturePreviewWidget::completeRecord, this, [this, preview, draftId]() {
        preview->close();
        // Finishing is left to whoever listens to this signal; the draft itself is not changed
        // here.
        emit completeDraftRecord(qulonglong(draftId));
    });
    // The captured record keeps the draft's data alive after this function has returned.
    connect(preview, &MicrolecturePreviewWidget::continueRecording, this, [this, preview, record, collectionId]() {
        preview->close();
        // The duration and both files are passed on, which makes this a continuation;
        // recordMicrolecture passes zeros and empty paths for a new recording.
        startRecording(record->id, record->duration, collectionId, record->collectionName, record->videoPath,
                       record->kivdbFilePath);
    });
    preview->setMicrolectureInfo(draftId, record->duration, collectionId, record->collectionName, record->videoPath,
                                 record->kivdbFilePath, canContinue);
    preview->show();
}

// Starts the upload of a stored release once more, under the task id it already has.
void MicrolectureBaseWidget::reUpload(QString requestData, QString)
{
    const int id = MicrolectureRequest(jsonStrConvertToJsonObject(requestData)).localId("microlectureId", "reUpload");
    if (id == 0)
        return;
    auto &store = MicrolectureManager::instance();
    MicrolectureManager::Record record;
    store.queryReleaseMicrolecture(id, record);
    if (!record) {
        qInfo() << "micro-lecture page: no release" << id << "to upload again";
        return;
    }
    // A second request during an upload would start the same task twice.
    if (record->uploadStatus == MicrolectureInfo::Uploading) {
        qInfo() << "micro-lecture page: release" << id << "is uploading already";
        return;
    }
    // The upload is started before the record is touched, so one that does not start leaves the
    // stored status and progress as they were.
    if (!FileUploadManager::instance()->uploadMicrolectureVideo(record->taskId, record->videoPath)) {
        qWarning() << "micro-lecture page: release" << id << "could not start its upload; it stays failed";
        return;
    }
    // Progress from the earlier attempt would otherwise be shown for the new one. The record is
    // stored first and then announced as a task, with the new values in both places.
    record->uploadProgress = 0.0;
    record->uploadStatus = MicrolectureInfo::Uploading;
    store.updateReleaseMicrolecture(record);
    store.newUploadTask(record);
}

void MicrolectureBaseWidget::deleteMicrolecture(QString requestData, QString)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    const int id = request.localId("microlectureId", "deleteMicrolecture");
    if (id == 0)
        return;
    // No collection means 0. An id that is present but no int stops the deletion, so that it is
    // not carried out for collection 0 by mistake.
    const std::optional<int> collectionId =
        request.has("collectionId") ? request.intId("collectionId") : std::optional<int>(0);
    if (!collectionId) {
        qWarning() << "micro-lecture page: deleteMicrolecture with a collection id that is not an int - ignored";
        return;
    }
    MicrolectureManager::instance().deleteUploadTask(id, *collectionId);
}

void MicrolectureBaseWidget::deleteDraft(QString requestData, QString)
{
    const int draftId = MicrolectureRequest(jsonStrConvertToJsonObject(requestData)).localId("microlectureId", "deleteDraft");
    if (draftId == 0)
        return;
    auto &store = MicrolectureManager::instance();
    MicrolectureManager::Record record;
    store.queryDraftMicrolecture(draftId, record);
    // The files go before the entry, because the entry holds their paths. If there is no entry to
    // read, the deletion below is still called and the page is still reloaded.
    if (record) {
        store.deleteFile(record->videoPath);
        store.deleteFile(record->kivdbFilePath);
    }
    store.deleteDraftMicrolecture(draftId);
    // The page is loaded again so that it asks for its list without the deleted draft.
    m_webView->reload();
}

void MicrolectureBaseWidget::shareMicrolecture(QString requestData)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    QUrl cover(request.text("coverUrl"), QUrl::TolerantMode);
    // The cover travels to other people: only a web address, never a local file.
    if (!isWebAddress(cover))
        cover = QUrl();
    // Ids that are absent or unreadable are passed as 0. The share goes on without a picture if
    // the cover was refused.
    emit shareMicrolectureSignal(cover, request.flag("isCollection"), request.id("collectionId").value_or(0),
                                 request.id("lectureId").value_or(0), request.text("title"),
                                 request.id("authorUid").value_or(0), this);
}

// Saves a video to a place the user picks. A lecture id other than 0 names a local draft, whose
// file is copied; 0 or no id means the address in the request, which is handed to the transfer
// list. Both ways share the file dialog and the checks on the chosen name.
void MicrolectureBaseWidget::downloadMicrolecture(QString requestData)
{
    const MicrolectureRequest request(jsonStrConvertToJsonObject(requestData));
    const std::optional<int> draftId = request.has("lectureId") ? request.intId("lectureId") : std::optional<int>(0);
    if (!draftId) {
        qWarning() << "micro-lecture page: downloadMicrolecture with a lecture id that is not a local id - ignored";
        return;
    }
    QString videoPath;
    QUrl address;
    if (*draftId != 0) {
        MicrolectureManager::Record record;
        MicrolectureManager::instance().queryDraftMicrolecture(*draftId, record);
        if (!record || !fileExists(record->videoPath)) {
            qInfo() << "micro-lecture page: draft" << *draftId << "has no video to save";
            offerDraftDeletion(*draftId);
            return;
        }
        videoPath = record->videoPath;
    } else {
        // Strict parsing makes a malformed address invalid instead of repairing it, and the test
        // below then refuses it.
        address = QUrl(request.text("downloadUrl"), QUrl::StrictMode);
        if (!isWebAddress(address)) {
            qWarning() << "micro-lecture page: download refused, not an http(s) address";
            return;
        }
    }

    const QString fileName = KivUtils::toPathEscaped(request.text("fileName"));
    const QString folder = KivSettings::instance(QString())->getSaveAsFilesPath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    const QString proposed = KivUtils::handleSameFileName(QDir(folder).filePath(fileName), false);

    QString extension = QFileInfo(fileName).suffix();
    // In a name like "Lesson 1.5" the suffix is "5", which belongs to the title and is no file
    // type. It is dropped, and the filter becomes (*).
    if (KivUtils::isNumber(extension))
        extension.clear();
    const QString pattern = extension.isEmpty() ? QStringLiteral(" (*)") : QStringLiteral(" (*.%1)").arg(extension);
    const QString filter = trId("ID_XFiles").arg(extension) + pattern + QStringLiteral(";;") + trId("ID_AllFiles")
        + QStringLiteral(" (*)");

    const QString chosen = KivModal::getSaveFileName(this, trId("ID_SaveFile"), QStringLiteral("%1").arg(proposed),
                                                     filter, nullptr, QFileDialog::Options());
    // The user cancelled the dialog.
    if (chosen.isEmpty())
        return;
    QString error;
    if (!KivUtils::folderIsWriteable(chosen, error)) {
        ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information), error,
                                        KivMessageBox::Ok, KivMessageBox::NoButton);
        return;
    }
    KivSettings::instance(QString())->setSaveAsFilesPath(chosen);

    QString target = chosen;
    bool replaceAgreed = true;
    // Puts back a file type the user left out: with "mp4", a chosen "talk" becomes "talk.mp4" and
    // "talk.v2" becomes "talk.v2.mp4".
    if (!extension.isEmpty() && QFileInfo(chosen).suffix() != extension) {
        target += QLatin1Char('.') + extension;
        // The user agreed to replace the file they chose, not the one the suffix names.
        target = KivUtils::handleSameFileName(target, false);
        replaceAgreed = false;
    }
    // Only queued here: the download runs elsewhere, so no success message is shown at this point.
    if (*draftId == 0) {
        auto *transfers = FileTransferState::instance();
        emit transfers->signalAddDownloadFile(address.toString(), target, QString(), 0, QString(), QString());
        return;
    }
    copyDraftVideo(videoPath, target, replaceAgreed);
}

// Copies a draft's video unless the target is the same file or may not be replaced, and tells the
// user how it ended.
void MicrolectureBaseWidget::copyDraftVideo(const QString &videoPath, const QString &target, bool replaceAgreed)
{
    const QFileInfo source(videoPath);
    const QFileInfo destination(target);
    bool copied = false;
    // Canonical paths resolve links, so the same file is recognised under another name and is not
    // copied onto itself. The existence test matters because two files that do not exist both have
    // an empty canonical path and would look equal.
    if (destination.exists() && source.canonicalFilePath() == destination.canonicalFilePath()) {
        copied = true; // already there
    } else if (destination.exists() && (!replaceAgreed || !destination.isFile())) {
        copied = false; // only a file the user chose is replaced
    } else {
        // Written beside it and put in place once whole: a copy that fails leaves the file the
        // user had.
        copied = SafeFileCopy::copy(videoPath, target);
    }
    if (copied) {
        SimpleMessagePopup::popupSimpleMessage(trId("ID_Microlecture_DownloadSucc"), this, 0);
        return;
    }
    qWarning() << "micro-lecture page: the draft's video could not be copied";
    ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information),
                                    trId("ID_Microlecture_SaveFailed"), KivMessageBox::Ok, KivMessageBox::NoButton);
}

// Both ways into recording meet here: draft 0 with empty paths is a new one, and other values
// continue a draft. The room is started by the first signal, and the second tells what is to be
// recorded in it.
void MicrolectureBaseWidget::startRecording(int draftId, int duration, int collectionId, const QString &collectionName,
                                            const QString &videoPath, const QString &kivdbPath)
{
    qInfo() << "micro-lecture page: recording starts, draft" << draftId << "collection" << collectionId;
    auto *bus = ImSignalObject::instance();
    emit bus->signalStartupLocalClassroom(0, 0, 0, QString(), RoomType::LocalRecording,
                                          QSharedPointer<OpaqueCommonPod>());
    emit bus->setMicrolectureInfo(draftId, duration, collectionId, collectionName, videoPath, kivdbPath);
}

// Asks before it deletes. Only the store's entry is removed and the draft's remaining files are
// not touched, whereas deleteDraft removes those too.
void MicrolectureBaseWidget::offerDraftDeletion(int draftId)
{
    const auto answer = ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information),
                                                        trId("ID_Microlecture_IFDeleteDraft"),
                                                        KivMessageBox::Ok | KivMessageBox::Cancel, KivMessageBox::Ok);
    if (answer != KivMessageBox::Ok)
        return;
    MicrolectureManager::instance().deleteDraftMicrolecture(draftId);
    m_webView->reload();
}

// Builds a new spinner and timer each time, since the spinner belongs to the window it covers, the
// page or a dialog. It overwrites both pointers, so startLoading clears the earlier pair first.
void MicrolectureBaseWidget::initLoadingWidget(QWidget *parent)
{
    m_loadingWidget = new WaitingSpinnerWidget(parent ? parent : this, true, true);
    m_loadingWidget->setInnerRadius(4);
    m_loadingWidget->setLineLength(15);
    m_loadingWidget->setLineWidth(6);
    m_loadingWidget->setBorderRaius(4.0);
    m_loadingWidget->setOpacity(0.5);
    m_loadingTimer = new QTimer(this);
    m_loadingTimer->setSingleShot(true);
    m_loadingTimer->setInterval(m_loadingTimeoutMs);
    connect(m_loadingTimer, &QTimer::timeout, this, &MicrolectureBaseWidget::loadingTimeOutSlot);
}

void MicrolectureBaseWidget::startLoading(QString Text, QWidget *parent)
{
    // A nested action's indicator takes the place of the one shown.
    stopLoading();
    initLoadingWidget(parent);
    m_loadingWidget->stop();
    m_loadingWidget->setText(Text, true);
    m_loadingWidget->start();
    m_loadingTimer->start();
}

void MicrolectureBaseWidget::stopLoading()
{
    // Null means that nothing is shown. This makes a second call harmless, for instance when a
    // request ends after the timeout has already removed the spinner.
    if (!m_loadingWidget)
        return;
    if (m_loadingTimer && m_loadingTimer->isActive())
        m_loadingTimer->stop();
    m_loadingWidget->stop();
    m_loadingWidget->hide();
    m_loadingWidget->repaint();
    // Deleted later and not at once, because this can run inside the timer's own timeout signal.
    // The pointers are cleared right away, so the next start builds a new pair.
    m_loadingWidget->deleteLater();
    m_loadingWidget = nullptr;
    if (m_loadingTimer)
        m_loadingTimer->deleteLater();
    m_loadingTimer = nullptr;
}

// The timeout removes the indicator and cancels nothing: a request still running is handled when
// it ends.
void MicrolectureBaseWidget::loadingTimeOutSlot()
{
    stopLoading();
}

// Connects sharing to the host's tool. Call it once for a page: each call adds a connection, and a
// second one would share everything twice.
void MicrolectureBaseWidget::shareThroughHostTool()
{
    connect(this, &MicrolectureBaseWidget::shareMicrolectureSignal, this,
            [](const QUrl &cover, bool isCollection, qulonglong collectionId, qulonglong lectureId,
               const QString &title, qulonglong authorUid, QWidget *parent) {
                ShareToChatTool::instance()->onShareMicrolecture(cover, isCollection, collectionId, lectureId, title,
                                                                 authorUid, parent);
            },
            Qt::QueuedConnection);
}

// Goes straight to the web page, so unlike reloadAfterSave it does not need the bridge.
void MicrolectureBaseWidget::runJs(QString script)
{
    m_webView->webPage()->runJavaScript(script);
}

// Answers an empty object for text that does not parse and for valid JSON of another kind, such as
// "[1]". Callers then go on as for a request without fields. The log gets the length of the text,
// not its content.
QJsonObject MicrolectureBaseWidget::jsonStrConvertToJsonObject(QString text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        qWarning() << "micro-lecture page: a request that is not a JSON object, length" << text.size();
        return QJsonObject();
    }
    return document.object();
}
