/*
 * Shows one invitation and carries the user from reading it to entering the collection. The
 * constructor puts placeholders in place, then asks for the collection's details; that reply fills
 * the texts and may start the cover's download, which follows redirections by calling its own
 * handler again. One spinner spans this chain, so the step that ends the chain must call
 * stopLoading. The button acts on m_joinStatus, which a successful join changes to Joined, after
 * which a click enters without another request.
 */
#include "microlecture/MicroLectureJoinWidget.h"

#include "ui_MicroLectureJoinWidget.h"

#include "common/Translate.h"
#include "microlecture/MicrolectureServiceReply.h"

#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/ImageOp.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkAccessManager.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/SimpleMessagePopup.h>
#include <KivWidgets/WaitingSpinnerWidget.h>
#include <KivWidgets/kivmessagebox>

#include <QJsonArray>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPalette>
#include <QPixmap>
#include <QResizeEvent>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTimer>
#include <QtDebug>

#include <cmath>

using KivChat::trId;

namespace {

const QString JoinPath = QStringLiteral("/api/microlecture.api.php?action=joinCollection");
const QSize CoverSize(80, 45);
constexpr int ButtonRightMargin = 20;
constexpr int ButtonBottomMargin = 10;
constexpr int ButtonTextPadding = 32;
constexpr int ButtonFontPixels = 14;

QSharedPointer<CommonPostParamPod> podFor(QWidget *receiver)
{
    return QSharedPointer<CommonPostParamPod>::create(0, receiver, false, false);
}

// Every paragraph of the description, not only the cursor's.
void alignBrief(QTextDocument *document, Qt::Alignment alignment)
{
    // A cursor without a selection would change one block only. Merging sets just the alignment
    // and leaves the other properties of each paragraph as they are.
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.mergeBlockFormat(format);
}

bool isWebScheme(const QUrl &url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

MicroLectureJoinWidget::MicroLectureJoinWidget(quint64 collectionId, quint64 inviterUid, int joinStatus,
                                               QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::MicroLectureJoinWidget)
    , m_collectionId(collectionId)
    , m_inviterUid(inviterUid)
    , m_joinStatus(joinStatus)
{
    // Must come first: the lines below reach their widgets through ui. It also connects
    // on_pushButton_clicked by its name, so renaming that slot or the button would silently cut
    // the connection.
    ui->setupUi(this);
    ui->label_bottom->setText(trId("ID_microlecturejoin_CollaboratorsCanrecordPublishShare"));
    ui->pushButton->setText(trId("ID_microlecturejoin_JoinCollection"));
    ui->label_brief->setPlainText(trId("ID_microlecturejoin_NoDescription"));
    centerBrief();

    // Without this the widget would not paint the palette's Window brush, which carries the
    // background picture.
    ui->widget->setAutoFillBackground(true);
    QPalette palette = ui->widget->palette();
    palette.setBrush(QPalette::Window,
                     QBrush(QPixmap(QStringLiteral(":/common/images/common/qrcode_background.png"))
                                .scaled(ui->widget->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    ui->widget->setPalette(palette);

    // The final button text has to be set before the width is measured below.
    if (m_joinStatus == Joined)
        ui->pushButton->setText(trId("ID_microlecturejoin_EnterCollection"));
    // Stands in until a downloaded cover replaces it, and stays if there is no cover or its
    // download fails.
    showCover(QPixmap(QStringLiteral(":/images/microlecture_default_cover.png")));

    // Before the request, because startLoading uses the spinner and the timer without testing
    // them.
    initLoadingWidget();
    requestCollection();

    // This font is a copy used for measuring; it is not set on the button. A text 96 pixels wide
    // gives a button of 96 + 32 = 128.
    QFont font = ui->pushButton->font();
    font.setPixelSize(ButtonFontPixels);
    ui->pushButton->setFixedWidth(QFontMetrics(font).boundingRect(ui->pushButton->text()).width()
                                  + ButtonTextPadding);
    // After the width is fixed, since the position is counted back from the right edge.
    placeButton();
}

MicroLectureJoinWidget::~MicroLectureJoinWidget()
{
    delete ui;
}

QString MicroLectureJoinWidget::permissionCancelledText()
{
    return MicrolectureJoinPanel::permissionCancelledText();
}

bool MicroLectureJoinWidget::isLoading() const
{
    return m_waitingSpinner && m_waitingSpinner->isSpinning();
}

// No layout holds the button, so it has to be moved again whenever the panel's size changes.
void MicroLectureJoinWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeButton();
}

// Keeps the button in the bottom right corner: in a panel 400 wide, a button of 128 starts at 400
// - 128 - 20 = 252.
void MicroLectureJoinWidget::placeButton()
{
    ui->pushButton->move(width() - ui->pushButton->width() - ButtonRightMargin,
                         height() - ui->pushButton->height() - ButtonBottomMargin);
}

void MicroLectureJoinWidget::showCover(const QPixmap &cover)
{
    ui->label_cover->setPixmap(ImageOp::roundedRectCoursePixmap(cover, CoverSize, ui->label_cover->devicePixelRatioF()));
}

// Centres the placeholder vertically by giving the root frame half of the free height as top
// margin: a label 100 high with a text 40 high has 60 free and gets 30. A text taller than the
// label gets 0, not a negative margin. The document margin and the alignment are set before the
// height is read, so that the measure fits what is shown.
void MicroLectureJoinWidget::centerBrief()
{
    QTextDocument *document = ui->label_brief->document();
    document->adjustSize();
    document->setDocumentMargin(0);
    alignBrief(document, Qt::AlignCenter);
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    const int free = int(std::ceil(ui->label_brief->height() - document->size().height()));
    format.setTopMargin(qMax(0, free) / 2);
    document->rootFrame()->setFrameFormat(format);
}

// For a real description, which reads from the top left; the top margin is put back to 0 so that
// nothing of the placeholder's centring is left.
void MicroLectureJoinWidget::alignBriefTopLeft()
{
    QTextDocument *document = ui->label_brief->document();
    document->setDocumentMargin(0);
    alignBrief(document, Qt::AlignLeft | Qt::AlignTop);
    QTextFrameFormat format = document->rootFrame()->frameFormat();
    format.setTopMargin(0);
    document->rootFrame()->setFrameFormat(format);
}

void MicroLectureJoinWidget::initLoadingWidget()
{
    m_loadingTimer = new QTimer(this);
    m_loadingTimer->setInterval(LoadingWatchdogMs);
    // The timer repeats, so its handler stops it. A timeout takes away the spinner only: the
    // request goes on, and its reply is still handled.
    connect(m_loadingTimer, &QTimer::timeout, this, [this]() {
        if (m_loadingTimer->isActive())
            m_loadingTimer->stop();
        stopLoading();
    });
    m_waitingSpinner = new WaitingSpinnerWidget(this, true, true);
}

void MicroLectureJoinWidget::startLoading(const QString &text)
{
    m_waitingSpinner->setText(text, false);
    m_waitingSpinner->start();
    // Counted from the first start: a later one does not restart it.
    if (!m_loadingTimer->isActive())
        m_loadingTimer->start();
}

void MicroLectureJoinWidget::stopLoading()
{
    m_waitingSpinner->stop();
    m_waitingSpinner->hide();
    m_waitingSpinner->repaint();
}

// The spinner started here is stopped in onCollectionDetail if the request fails or there is no
// cover, otherwise at the end of the cover's download.
void MicroLectureJoinWidget::requestCollection()
{
    startLoading(QString());
    KivHttpManager::requestMicroLectureDetail(
        QString::number(m_collectionId), 1, 0, 0, 0, false, [this](HandlerParam reply) { onCollectionDetail(reply); },
        podFor(this));
}

void MicroLectureJoinWidget::onCollectionDetail(const HandlerParam &reply)
{
    const MicrolectureServiceReply answer(reply);
    if (!answer.succeeded()) {
        // Before the message box, which blocks until it is answered, so that the spinner does not
        // turn behind it.
        stopLoading();
        answer.logFailure();
        ThemeMessageBox<1>::warning(this, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                    KivEngine::WebProxyError::convertGeneralError(answer.networkError(),
                                                                                  answer.errorNo()),
                                    KivMessageBox::Ok, KivMessageBox::NoButton);
        return;
    }
    const QJsonObject data = answer.data();
    const QString title = data.value(QStringLiteral("title")).toString();
    const QString intro = data.value(QStringLiteral("intro")).toString();
    const QString cover = data.value(QStringLiteral("cover")).toString();

    // The name comes from the contacts, else from the first author in the reply, else it stays
    // empty and the sentence is shown without a name.
    QString inviter;
    if (const auto user = KivEngine::ContactsEngine::instance()->userInfo(m_inviterUid, 0)) {
        inviter = user->displayName;
    } else {
        qInfo() << "can not find user info:" << m_inviterUid;
        const QJsonArray authors = data.value(QStringLiteral("authors")).toArray();
        const QJsonObject first = authors.isEmpty() ? QJsonObject() : authors.first().toObject();
        // Through QVariant a nickname sent as a number, such as 123, still becomes text;
        // QJsonValue::toString would give an empty string.
        if (first.contains(QStringLiteral("NickName")))
            inviter = first.value(QStringLiteral("NickName")).toVariant().toString();
    }
    ui->label_desc->setText(trId("ID_microlecturejoin_InvitesYouToCreateMicrolecture").arg(inviter));
    ui->label_title->setText(title);
    if (!intro.isEmpty()) {
        ui->label_brief->setPlainText(trId("ID_microlecturejoin_Description").arg(intro));
        alignBriefTopLeft();
    }
    if (cover.isEmpty()) {
        stopLoading();
        return;
    }
    requestCover(QUrl(cover));
}

void MicroLectureJoinWidget::requestCover(const QUrl &cover)
{
    // The panel's own: a reply that comes after the panel went goes with it.
    auto *manager = new KivNetworkAccessManager(this);
    const QUrl address(KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(), cover.toString()));
    QNetworkReply *reply = manager->get(QNetworkRequest(address));
    connect(reply, &QNetworkReply::finished, this, [this, manager, reply]() { onCoverReply(manager, reply, 0); });
}

// Handles the first reply and each redirected one, with redirects counting those followed so far.
// With a limit of 5, replies counted 0 to 4 may lead on, and a redirection in the reply counted 5
// is refused.
void MicroLectureJoinWidget::onCoverReply(QNetworkAccessManager *manager, QNetworkReply *reply, int redirects)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Tested before the error, since Qt does not report a redirection it left alone as an error.
    if (KivUtils::isRedirecting(status)) {
        // The target may be relative, such as "/img/a.png", and is then completed from the address
        // just asked.
        const QUrl target = reply->url().resolved(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl());
        qInfo() << "Redirection: " << target.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        reply->deleteLater();
        // Never a file of this computer, and never round and round.
        if (isWebScheme(target) && redirects < MaxCoverRedirects) {
            // The same manager serves the whole chain, so it is released only where the chain
            // ends.
            QNetworkReply *next = manager->get(QNetworkRequest(target));
            connect(next, &QNetworkReply::finished, this,
                    [this, manager, next, redirects]() { onCoverReply(manager, next, redirects + 1); });
            return;
        }
        qWarning() << "download img fail: redirection refused after" << redirects << "redirections";
        manager->deleteLater();
        stopLoading();
        return;
    }
    // A failed download or unreadable data leaves the cover already shown.
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "download img fail: " << reply->error();
    } else {
        QPixmap picture;
        if (picture.loadFromData(reply->readAll()))
            showCover(picture);
        else
            qWarning() << "cover loadFromData fail";
    }
    reply->deleteLater();
    manager->deleteLater();
    stopLoading();
}

// Also called by onJoinReply, so a join that succeeds enters the collection as a second click
// would.
void MicroLectureJoinWidget::on_pushButton_clicked()
{
    if (m_joinStatus == Joined) {
        emit accept();
        return;
    }
    if (m_joinStatus == MayJoin) {
        requestJoin();
        return;
    }
    ThemeMessageBox<1>::information(this, KivUtils::getMessageBoxTitle(QMessageBox::Information),
                                    permissionCancelledText(), KivMessageBox::Ok, KivMessageBox::NoButton);
}

void MicroLectureJoinWidget::requestJoin()
{
    startLoading(QString());
    const QMap<QString, QVariant> params{
        {QStringLiteral("UID"), QString::number(KivEngine::CoreEngine::instance()->myUid())},
        {QStringLiteral("collectionId"), QString::number(m_collectionId)},
    };
    KivHttpManager::noSetHeaderCommonPost(
        params, [this](HandlerParam reply) { onJoinReply(reply); }, JoinPath, podFor(this));
}

void MicroLectureJoinWidget::onJoinReply(const HandlerParam &reply)
{
    const MicrolectureServiceReply answer(reply);
    if (answer.succeeded()) {
        // Set before the call below, which would otherwise send the join again. The panel is still
        // used after accept has been emitted, so a receiver must not delete it inside the signal.
        m_joinStatus = Joined;
        on_pushButton_clicked();
        stopLoading();
        return;
    }
    stopLoading();
    answer.logFailure();
    // This refusal has its own short text; other failures go through the general error conversion.
    if (answer.errorNo() == JoinRefusedError) {
        SimpleMessagePopup::popupSimpleMessage(trId("ID_microlecturejoin_JoinFailed"), this, 0);
        return;
    }
    ThemeMessageBox<1>::warning(this, KivUtils::getMessageBoxTitle(QMessageBox::Warning),
                                KivEngine::WebProxyError::convertGeneralError(answer.networkError(), answer.errorNo()),
                                KivMessageBox::Ok, KivMessageBox::NoButton);
}
