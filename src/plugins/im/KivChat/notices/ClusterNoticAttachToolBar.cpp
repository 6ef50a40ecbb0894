/*
 * Lets the user pick pictures, local files, cloud-disk files or a link, and hands what is accepted
 * to the manager as new records. A choice of files is checked as a whole against the counts of the
 * attach widget and, for local files, against size and content limits; one refused file rejects
 * the entire choice with a single message through selectFileError. Accepted files are sorted by
 * suffix, pictures and videos ahead of the rest. The link comes from a small form whose OK button
 * follows the same test that is repeated before the link is added.
 */
#include "notices/ClusterNoticAttachToolBar.h"

#include "common/UploadFolder.h"
#include "notices/ClusterNoticAttachData.h"
#include "notices/ClusterNoticAttachManager.h"
#include "notices/ClusterNoticAttachWidget.h"

#include <KivCommon/CloudFileSelectWidget.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivModal.h>

#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtDebug>

#include <cmath>

using AttachData = QSharedPointer<ClusterNoticAttachData>;

namespace {

constexpr int ButtonSide = 24;
constexpr QSize LinkWidgetSize(304, 182);
constexpr int InputRowHeight = 40;
constexpr QSize DialogButtonSize(88, 32);
constexpr int InputFontSize = 14;
// Both the text the address field starts with and a value isAcceptable refuses, so an untouched
// field does not count as an address.
const QString PrefilledAddress = QStringLiteral("http://www.");
const QString PlaceholderColour = QStringLiteral("#8D9AA9");
const QString InputStyle = QStringLiteral("QWidget_Input");
const QString FocusedInputStyle = QStringLiteral("QWidget_MainColorBorder_nembrix");

// The cloud disk's entry types that a notice cannot carry (the disk's own kinds of items).
constexpr int FirstDiskItemType = 1;
constexpr int LastDiskItemType = 3;

// Office documents this small are empty shells the service cannot show.
bool isOfficeSuffix(const QString &suffix)
{
    static const QStringList office = {QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
                                       QStringLiteral("xlsx"), QStringLiteral("ppt"),  QStringLiteral("pptx"),
                                       QStringLiteral("pptm"), QStringLiteral("pptippt")};
    return office.contains(suffix); // exactly: "DOCX" is not one
}

QString suffixOf(const QString &name)
{
    // The part after the last dot, without the dot; a name without a dot gives an empty suffix and
    // so counts as another file.
    return QFileInfo(name).suffix();
}

// ---- The cloud picker's entries, as its page writes them ----

bool flagOf(const QJsonObject &entry, const QString &key)
{
    // Going through QVariant accepts true, a non-zero number or text; the texts "", "0" and
    // "false" and a missing key give false.
    return entry.value(key).toVariant().toBool();
}

// "fileId" as a whole number or as decimal text; 0 when it is neither.
quint64 fileIdOf(const QJsonObject &entry)
{
    const QJsonValue value = entry.value(QStringLiteral("fileId"));
    if (value.isString())
        return value.toString().trimmed().toULongLong();
    const double number = value.toDouble(0);
    // The cast is reached only for whole numbers from 1 up to below 2^64, as a double outside that
    // range has no defined conversion. So 12.5 and -1 give 0, which usableCloudEntries reads as no
    // id.
    return number >= 1 && number < 18446744073709551616.0 && std::floor(number) == number ? quint64(number) : 0;
}

QString nameOf(const QJsonObject &entry)
{
    // A name made of digits may arrive as a number, so 2024 is turned into "2024"; a missing name
    // gives an empty text.
    const QJsonValue value = entry.value(QStringLiteral("name"));
    return value.isString() ? value.toString() : value.toVariant().toString();
}

} // namespace

// ---- The toolbar ----

ClusterNoticAttachToolBar::ClusterNoticAttachToolBar(ClusterNoticAttachManager *manager, QWidget *parent)
    : QWidget(parent), manager(manager)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 0, 0, 15);
    row->setSpacing(20);
    // One row for each button, in the order shown: accessible name, picture and slot. A further
    // button needs a further row and its slot.
    const struct
    {
        const char *name;
        QString image;
        void (ClusterNoticAttachToolBar::*clicked)();
    } buttons[] = {
        {"btnAttachImage", QStringLiteral(":/chat/images/chat/cluster_notic_attach_image.svg"),
         &ClusterNoticAttachToolBar::onClickedImageButton},
        {"btnAttachCloud", QStringLiteral(":/chat/images/chat/cluster_notic_attach_cloud.svg"),
         &ClusterNoticAttachToolBar::onClickedCloudButton},
        {"btnAttachFile", QStringLiteral(":/chat/images/chat/cluster_notic_attach_file.svg"),
         &ClusterNoticAttachToolBar::onClickedLocalFileButton},
        {"btnAttachLink", QStringLiteral(":/chat/images/chat/cluster_notic_attach_link.svg"),
         &ClusterNoticAttachToolBar::onClickedLinkButton},
    };
    for (const auto &spec : buttons) {
        auto *button = new QToolButton(this);
        button->setAccessibleName(QLatin1String(spec.name));
        button->setFixedSize(ButtonSide, ButtonSide);
        // The same picture for both states, so hovering changes just the background.
        setButtonIcon(button, spec.image, spec.image);
        connect(button, &QToolButton::clicked, this, spec.clicked);
        row->addWidget(button);
    }
    // The stretch takes the spare width and keeps the buttons at the left.
    row->addStretch();
}

ClusterNoticAttachToolBar::~ClusterNoticAttachToolBar() = default;

void ClusterNoticAttachToolBar::setAttachWidget(ClusterNoticAttachWidget *widget)
{
    // The counts are read from this widget at each check. While none is set the count limits do
    // not apply, and checkSelectFiles refuses nothing.
    attachWidget = widget;
}

void ClusterNoticAttachToolBar::setSchoolId(quint64 id)
{
    // 0 stands for no school: cloudQuery then leaves the parameter out.
    schoolId = id;
}

void ClusterNoticAttachToolBar::setButtonIcon(QToolButton *button, const QString &normalImage,
                                              const QString &hoverImage)
{
    // Both paths go into one arg() call, so a percent sign followed by a digit in the first cannot
    // be mistaken for the place of the second.
    button->setStyleSheet(QStringLiteral("QToolButton{background-color: transparent; border: none; image: url(%1); "
                                         "border-radius: 6px; padding: 3px;} QToolButton:hover{image: url(%2); "
                                         "background-color: white;}")
                              .arg(normalImage, hoverImage));
}

// ---- Limits ----

bool ClusterNoticAttachToolBar::isAllAttachFull() const
{
    // True when all three kinds are at KindLimit. One kind with room is enough to open a chooser,
    // and checkSelectFiles then counts each kind on its own.
    return attachWidget && attachWidget->imageCount() >= KindLimit && attachWidget->videoCount() >= KindLimit
        && attachWidget->fileCount() >= KindLimit;
}

bool ClusterNoticAttachToolBar::checkImageFile(const QString &path, int &reason)
{
    reason = None;
    // The limit itself is still allowed. A file that does not exist has size 0 and passes this
    // test.
    if (QFileInfo(path).size() > ImageBytesLimit) {
        reason = SizeLimit;
        return true;
    }
    // The header only: a huge picture is never decoded to be refused.
    const QSize size = QImageReader(path).size();
    // A header that cannot be read gives an invalid size, and the picture is not refused for it.
    // One side over the limit is enough to refuse.
    if (size.isValid() && (size.width() > ImageSideLimit || size.height() > ImageSideLimit)) {
        // ContentLimit means too many pixels for a picture, but too few bytes for an office
        // document; makeFileErrorText tells them apart by the list they are in.
        reason = ContentLimit;
        return true;
    }
    return false;
}

bool ClusterNoticAttachToolBar::checkVideoFile(const QString &path, int &reason)
{
    reason = None;
    // A video is judged by its bytes alone and is never opened here.
    if (QFileInfo(path).size() > FileBytesLimit) {
        reason = SizeLimit;
        return true;
    }
    return false;
}

bool ClusterNoticAttachToolBar::checkOtherFile(const QString &path, int &reason)
{
    reason = None;
    const QFileInfo info(path);
    if (info.size() > FileBytesLimit) {
        reason = SizeLimit;
        return true;
    }
    // The floor is included, so an office document of exactly OfficeBytesFloor bytes is refused.
    // Another kind of file may be as small as it likes, even empty.
    if (info.size() <= OfficeBytesFloor && isOfficeSuffix(info.suffix())) {
        reason = ContentLimit;
        return true;
    }
    return false;
}

// Returns true when the choice is refused, with the reason in error. Totals per kind are built
// over the whole choice first; too many files is reported before a file that breaks a size or
// content limit.
bool ClusterNoticAttachToolBar::checkSelectFiles(const QStringList &files, QString &error, bool checkSize) const
{
    if (!attachWidget)
        return false;
    // The counts before the choice are kept apart from the running totals, because the messages
    // need to tell how many places were left.
    const int imagesBefore = attachWidget->imageCount();
    const int videosBefore = attachWidget->videoCount();
    const int othersBefore = attachWidget->fileCount();
    int images = imagesBefore;
    int videos = videosBefore;
    int others = othersBefore;
    Refusals refusedImages;
    Refusals refusedVideos;
    Refusals refusedOthers;
    for (const QString &path : files) {
        const QString suffix = suffixOf(path);
        int reason = None;
        // The same order of tests as in the slots that add the files, so a file is counted under
        // the kind it is added as.
        if (ClusterNoticAttachManager::isImageType(suffix)) {
            ++images;
            // checkSize comes first in the condition: cloud picks are bare names, not paths on
            // this computer, and must not be looked up on disk.
            if (checkSize && checkImageFile(path, reason))
                refusedImages.append({QFileInfo(path).fileName(), reason});
        } else if (ClusterNoticAttachManager::isVideoType(suffix)) {
            ++videos;
            if (checkSize && checkVideoFile(path, reason))
                refusedVideos.append({QFileInfo(path).fileName(), reason});
        } else {
            ++others;
            if (checkSize && checkOtherFile(path, reason))
                refusedOthers.append({QFileInfo(path).fileName(), reason});
        }
    }
    // With two places left and three pictures chosen, the total is KindLimit + 1 and the message
    // names 2. With no place left, the message without a number is used.
    if (images > KindLimit) {
        error = imagesBefore >= KindLimit ? tr("ID_Cluster_Notice_ImageLimit")
                                          : tr("ID_Cluster_Notice_ImageCountLimit_Number").arg(KindLimit - imagesBefore);
        return true;
    }
    if (videos > KindLimit) {
        error = videosBefore >= KindLimit ? tr("ID_Cluster_Notice_VideoLimit")
                                          : tr("ID_Cluster_Notice_VideoCountLimit_Number").arg(KindLimit - videosBefore);
        return true;
    }
    if (others > KindLimit) {
        error = othersBefore >= KindLimit ? tr("ID_Cluster_Notice_FilesLimit")
                                          : tr("ID_Cluster_Notice_FileCountLimit_Number").arg(KindLimit - othersBefore);
        return true;
    }
    // Reached when the counts fit. Without checkSize the refusal lists are empty and the choice is
    // accepted.
    return checkSize && makeFileErrorText(refusedImages, refusedVideos, refusedOthers, error);
}

bool ClusterNoticAttachToolBar::makeFileErrorText(const Refusals &images, const Refusals &videos,
                                                  const Refusals &others, QString &error) const
{
    // The first kind of refusal that has files decides, in this order; only its files are named.
    const struct
    {
        // References to the caller's lists, which live longer than this table, so nothing is
        // copied.
        const Refusals &files;
        int reason;
        QString text;
        bool named;
    } rules[] = {
        {images, SizeLimit, tr("ID_Chat_MaxisizeOfImage"), true},
        {videos, SizeLimit, tr("ID_Cluster_Notice_VideoSizeLimit"), true},
        {others, SizeLimit, tr("ID_Cluster_Notice_FileSizeLimit"), true},
        {others, ContentLimit, tr("ID_Cluster_Notice_WPSFileSizeLimit"), false},
        {images, ContentLimit, tr("ID_Cluster_Notice_ImageFilePxLimit"), true},
    };
    // The order of the rows is the priority. If one picture is too large in bytes and another in
    // pixels, only the first is reported; the other shows up once the user chooses again.
    for (const auto &rule : rules) {
        QStringList names;
        for (const QPair<QString, int> &refused : rule.files) {
            if (refused.second == rule.reason)
                names << QLatin1Char('"') + refused.first + QLatin1Char('"');
        }
        if (names.isEmpty())
            continue;
        // Two refused pictures give the text followed by : "a.jpg","b.png". The office rule shows
        // its text alone.
        error = rule.named ? rule.text + QStringLiteral(": ") + names.join(QLatin1Char(',')) : rule.text;
        return true;
    }
    return false;
}

// ---- The buttons ----

QStringList ClusterNoticAttachToolBar::chooseCheckedFiles(const QString &caption, const QString &filter)
{
    const QStringList files =
        KivModal::getOpenFileNames(this, caption, KivChat::uploadDialogStart(), filter);
    // A cancelled dialog is no error, so no message is sent.
    if (files.isEmpty())
        return files;
    QString error;
    if (checkSelectFiles(files, error, true)) {
        qInfo() << "notice files refused, chosen" << files.size();
        emit selectFileError(error, false);
        // An empty list looks to the callers like a cancelled dialog, so they add nothing, not
        // even the files that would have passed.
        return QStringList();
    }
    return files;
}

void ClusterNoticAttachToolBar::onClickedImageButton()
{
    // Asked before the dialog opens, so the user does not choose pictures for which there is no
    // place.
    if (attachWidget && attachWidget->imageCount() >= KindLimit) {
        emit selectFileError(tr("ID_Cluster_Notice_ImageCountLimit"), true);
        return;
    }
    const QStringList files = chooseCheckedFiles(tr("ID_OpenImage"), tr("ID_ImageFiles_JpegJpgPngBmp"));
    if (files.isEmpty())
        return;
    for (const QString &path : files)
        manager->addAttachData(ClusterNoticAttachData::createLocalImageData(path, false));
    // Reached only after files were added, so a cancelled or refused choice leaves the stored path
    // alone; first() also needs the list not to be empty.
    KivSettings::instance()->setUploadFilesPath(files.first());
}

void ClusterNoticAttachToolBar::onClickedLocalFileButton()
{
    // This chooser takes all kinds, so it is closed to the user only when no kind has room.
    if (isAllAttachFull()) {
        emit selectFileError(tr("ID_Cluster_Notice_FileCountLimit"), true);
        return;
    }
    const QStringList files = chooseCheckedFiles(tr("ID_SelectFiles"), tr("ID_AllFiles") + QStringLiteral("(*)"));
    if (files.isEmpty())
        return;
    // Pictures and videos first, in the order chosen, then the other files.
    QStringList others;
    // Pictures and videos are added at once and the rest is put aside, which gives the order
    // without sorting: doc, picture, video is added as picture, video, doc.
    for (const QString &path : files) {
        const QString suffix = suffixOf(path);
        if (ClusterNoticAttachManager::isImageType(suffix))
            manager->addAttachData(ClusterNoticAttachData::createLocalImageData(path, false));
        else if (ClusterNoticAttachManager::isVideoType(suffix))
            manager->addAttachData(ClusterNoticAttachData::createLocalImageData(path, true));
        else
            others << path;
    }
    for (const QString &path : others)
        manager->addAttachData(ClusterNoticAttachData::createLocalFileData(path));
    KivSettings::instance()->setUploadFilesPath(files.first());
}

QString ClusterNoticAttachToolBar::cloudQuery(quint64 schoolId)
{
    // The picker is given the full limit for each kind, not the places left, so its answer still
    // has to pass checkSelectFiles.
    QString query = QStringLiteral("?type=courseware&forbidTransFailed=1&forbidKivppt=1&imgMax=%1&videoMax=%2&otherMax=%3")
                        .arg(KindLimit)
                        .arg(KindLimit)
                        .arg(KindLimit);
    // A school id of 42 appends "&sid=42".
    if (schoolId != 0)
        query += QStringLiteral("&sid=%1").arg(schoolId);
    return query;
}

QJsonArray ClusterNoticAttachToolBar::usableCloudEntries(const QJsonArray &entries)
{
    QJsonArray usable;
    for (int index = 0; index < entries.size(); ++index) {
        const QJsonObject entry = entries.at(index).toObject();
        // toObject() turns an entry of another type into an empty object, so the test for an
        // object is made on the entry itself; folders are dropped as well.
        if (!entries.at(index).isObject() || flagOf(entry, QStringLiteral("isFolder")))
            continue;
        const QJsonValue type = entry.value(QStringLiteral("type"));
        // An entry without a type is kept. With one, the values 1 to 3 are dropped, while 0 or 4
        // pass.
        if (!type.isUndefined()) {
            const int kind = type.toVariant().toInt();
            if (kind >= FirstDiskItemType && kind <= LastDiskItemType)
                continue;
        }
        // A record without its cloud id would be published pointing at no file.
        if (fileIdOf(entry) == 0) {
            // The log names the position of the entry, not the file.
            qWarning() << "cloud-disk entry" << index << "has no file id, skipped";
            continue;
        }
        usable.append(entry);
    }
    return usable;
}

void ClusterNoticAttachToolBar::onClickedCloudButton()
{
    if (isAllAttachFull()) {
        emit selectFileError(tr("ID_Cluster_Notice_FileCountLimit"), true);
        return;
    }
    auto *picker = new CloudFileSelectWidget(this, cloudQuery(schoolId));
    auto *container = new QWidget;
    container->setObjectName(QStringLiteral("containerWidget"));
    container->setStyleSheet(QStringLiteral("QWidget#containerWidget{background: #F2F2F2; border: none;}"));
    auto *column = new QVBoxLayout(container);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout moves the picker from the toolbar into the container, which the dialog then shows
    // as its centre.
    column->addWidget(picker);
    KivCustomNormalDialog dialog(1, this, Qt::WindowFlags(), nullptr);
    dialog.setCenterWidget(container, true);
    dialog.setTitleText(tr("ID_ChatSend_SelectCloudFile"));
    // The picker's own OK button ends the dialog as accepted; closing it another way attaches
    // nothing.
    connect(picker, &CloudFileSelectBaseWidget::clickBtnOk, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read while the dialog, a local object, still exists, as the picker is inside it.
    const QString answer = picker->params();
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(answer.toUtf8(), &parseError);
    // Valid JSON is not enough: a single object, for instance, is turned down too. The log gets
    // the length of the answer, not its content.
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        qWarning() << "the cloud-disk choice is no JSON array, nothing attached; length" << answer.size();
        return;
    }
    // Filtered before the count, so folders and entries without an id do not use up places.
    const QJsonArray entries = usableCloudEntries(document.array());
    QStringList names;
    for (const QJsonValue &entry : entries)
        names << nameOf(entry.toObject());
    QString error;
    // false, because the files are not on this computer: just the number of each kind is checked,
    // going by the suffixes of the names.
    if (checkSelectFiles(names, error, false)) {
        qInfo() << "cloud-disk files refused, chosen" << names.size();
        emit selectFileError(error, false);
        return;
    }
    // Pictures and videos first, in the order chosen, then the other files.
    QList<QJsonObject> others;
    for (const QJsonValue &value : entries) {
        const QJsonObject entry = value.toObject();
        const QString name = nameOf(entry);
        const quint64 id = fileIdOf(entry);
        // Taken through QVariant, so the size may be a number or numeric text; what does not parse
        // gives 0.
        const double sizeKiB = entry.value(QStringLiteral("size")).toVariant().toDouble();
        const QString suffix = suffixOf(name);
        if (ClusterNoticAttachManager::isImageType(suffix)) {
            manager->addAttachData(ClusterNoticAttachData::createCloudImageData(id, name, sizeKiB));
        } else if (ClusterNoticAttachManager::isVideoType(suffix)) {
            const AttachData video = ClusterNoticAttachData::createCloudVideoData(id, name, sizeKiB);
            // Set before the record is added, so that a slot of attachDataAdded already sees it.
            video->alias = flagOf(entry, QStringLiteral("alias"));
            manager->addAttachData(video);
        } else {
            others << entry;
        }
    }
    // These alone carry over the entry's "supportTransform" flag; a missing flag counts as false.
    for (const QJsonObject &entry : others)
        manager->addAttachData(ClusterNoticAttachData::createCloudFileData(
            fileIdOf(entry), nameOf(entry), entry.value(QStringLiteral("size")).toVariant().toDouble(),
            flagOf(entry, QStringLiteral("supportTransform"))));
}

void ClusterNoticAttachToolBar::onClickedLinkButton()
{
    // Links share the places of the other files, so that count decides here.
    if (attachWidget && attachWidget->fileCount() >= KindLimit) {
        emit selectFileError(tr("ID_Cluster_Notice_FileCountLimit"), true);
        return;
    }
    KivCustomNormalDialog dialog(2, this, Qt::WindowFlags(), nullptr);
    dialog.setCurrentMargin(QMargins(24, 14, 24, 12));
    dialog.setTitleText(tr("ID_Cluster_Notice_Add_Link"));
    dialog.setCurrentTitleMargin(QMargins(0, 0, 0, 0));
    auto *content = new ClusterNoticLinkWidget(nullptr);
    content->setFixedSize(LinkWidgetSize);
    dialog.setCenterWidget(content, true);
    connect(content, &ClusterNoticLinkWidget::clickedCancelButton, &dialog, &QDialog::reject);
    connect(content, &ClusterNoticLinkWidget::clickedOKButton, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The fields are read after exec() returns, while the local dialog with the form in it still
    // exists.
    const QString title = content->linkTitle();
    // Outer spaces go and inner runs of them become one space, so the record holds the address in
    // the form that is tested below.
    const QString address = content->linkAddress().simplified();
    // The OK button already follows this test; repeating it on the values to be stored keeps the
    // rule in force however the dialog came to be accepted.
    if (!ClusterNoticLinkWidget::isAcceptable(title, address)) {
        qWarning() << "notice link not added, address length" << address.size();
        return;
    }
    manager->addAttachData(ClusterNoticAttachData::createLinkData(title, address));
}

// ---- The link dialog ----

ClusterNoticLinkWidget::ClusterNoticLinkWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Created without a parent: the layout in inputRow gives the edit its owner.
    titleEdit = new ClusterNoticLineEdit;
    titleEdit->setObjectName(QStringLiteral("linkTitleEdit"));
    titleEdit->setPlaceholderText(tr("ID_Cluster_Notice_EnterLinkTitle"));
    addressEdit = new ClusterNoticLineEdit;
    addressEdit->setObjectName(QStringLiteral("linkAddressEdit"));
    // Set before textChanged is connected, so onTextChanged does not run while okButton has not
    // been created yet.
    addressEdit->setText(PrefilledAddress);
    column->addSpacing(24);
    column->addWidget(inputRow(titleEdit));
    column->addSpacing(8);
    column->addWidget(inputRow(addressEdit));
    column->addStretch();

    auto *buttons = new QWidget(this);
    auto *buttonRow = new QHBoxLayout(buttons);
    buttonRow->setSpacing(10);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch();
    auto *cancelButton = new QPushButton(tr("ID_Cancel"), buttons);
    cancelButton->setObjectName(QStringLiteral("IM_WhiteBgBlackText_Button"));
    okButton = new QPushButton(tr("ID_OK"), buttons);
    okButton->setObjectName(QStringLiteral("IM_GreenBgWhiteText_Button"));
    for (QPushButton *button : {cancelButton, okButton}) {
        button->setFixedSize(DialogButtonSize);
        GlobalStyle::getInstance()->applyCurrentFontSize(button, InputFontSize, QFont::Normal);
        buttonRow->addWidget(button);
    }
    // No change of text has been reported so far, so the first state is set by hand; an empty
    // title is not acceptable anyway.
    okButton->setEnabled(false);
    column->addWidget(buttons);

    connect(cancelButton, &QPushButton::clicked, this, &ClusterNoticLinkWidget::clickedCancelButton);
    connect(okButton, &QPushButton::clicked, this, &ClusterNoticLinkWidget::clickedOKButton);
    // Both fields lead to the same slot, as either of them can make the link acceptable or spoil
    // it.
    connect(titleEdit, &QLineEdit::textChanged, this, &ClusterNoticLinkWidget::onTextChanged);
    connect(addressEdit, &QLineEdit::textChanged, this, &ClusterNoticLinkWidget::onTextChanged);
}

// Wraps an edit in a box of its own, because the visible border belongs to the box. The edit
// reports its focus and the box changes its style in answer.
QWidget *ClusterNoticLinkWidget::inputRow(ClusterNoticLineEdit *edit)
{
    auto *row = new QWidget(this);
    row->setFixedHeight(InputRowHeight);
    GlobalStyle *style = GlobalStyle::getInstance();
    style->applyCurrentStyle(row, InputStyle, false);
    auto *layout = new QVBoxLayout(row);
    layout->setSpacing(0);
    layout->setContentsMargins(8, 6, 8, 6);
    style->applyCurrentStyle(edit, QStringLiteral("QLineEdit_LoginInput"), false);
    style->applyCurrentFontSize(edit, InputFontSize, QFont::Normal);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The current palette is copied and one colour changed, so the other colours of the edit stay
    // as they were.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::PlaceholderText, QColor(PlaceholderColour));
    edit->setPalette(palette);
    layout->addWidget(edit);
    // The row is the context of the connection, so the lambda is not called once the row is gone.
    connect(edit, &ClusterNoticLineEdit::focus, row, [row](bool focused) {
        GlobalStyle::getInstance()->applyCurrentStyle(row, focused ? FocusedInputStyle : InputStyle, false);
    });
    return row;
}

QString ClusterNoticLinkWidget::linkTitle() const
{
    return titleEdit->text();
}

QString ClusterNoticLinkWidget::linkAddress() const
{
    return addressEdit->text();
}

bool ClusterNoticLinkWidget::isAcceptable(const QString &title, const QString &address)
{
    const QString simplified = address.simplified();
    // These cheap tests come before the parsing. The prefilled address is compared after
    // simplifying, so added spaces around it do not make it pass.
    if (title.isEmpty() || simplified.isEmpty() || simplified == PrefilledAddress)
        return false;
    // Read as the attachment reads it when it opens the link: a bare path or a file: address
    // would open something on each reader's own computer.
    const QUrl url = QUrl::fromUserInput(simplified);
    // fromUserInput adds http to a host name typed without a scheme, so such an address passes,
    // while an ftp or mailto address is refused.
    const QString scheme = url.scheme().toLower();
    // The host is tested separately, since a URL can be valid without having one.
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// The text passed in is ignored, because it is that of one field and the answer depends on both.
void ClusterNoticLinkWidget::onTextChanged(QString text)
{
    Q_UNUSED(text)
    okButton->setEnabled(isAcceptable(titleEdit->text(), addressEdit->text()));
}

// ---- The line edit ----

void ClusterNoticLineEdit::focusInEvent(QFocusEvent *event)
{
    // Sent before the base class handles the event, so the border changes first. The base call
    // must stay: without it the edit would not start its cursor.
    emit focus(true);
    QLineEdit::focusInEvent(event);
}

void ClusterNoticLineEdit::focusOutEvent(QFocusEvent *event)
{
    emit focus(false);
    // The base class ends editing here, which includes hiding the cursor, so this call is needed
    // as well.
    QLineEdit::focusOutEvent(event);
}
