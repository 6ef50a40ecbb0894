/*
 * Turns picked items into chat engine calls. Contact uids are looked up and sent as custom
 * messages of compact JSON. Cloud-disk entries arrive as JSON text, are read field by field with
 * numeric converters that give 0 for what they cannot read, and are routed by type, disk id and
 * file name. The two dialog functions only collect a choice and send nothing, so the caller passes
 * their result on to the matching send function. No state is kept between calls.
 */
#include "ChatSendAttachments.h"

#include "common/Translate.h"

#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/CloudFileSelectWidget.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivWidgets/ChatTextEdit.h>
#include <KivWidgets/EmotionItem.h>
#include <KivWidgets/KivCustomNormalDialog.h>

#include <limits>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QtDebug>

using namespace KivEngine;

namespace {

// Must stay the type that receivers take for a contact card, since the content itself carries no
// type.
constexpr int ContactCardType = 3;

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// A chooser's number, as a number or as decimal text; 0 for anything else, and for a number
// outside the 64-bit range (converting it would be undefined).
quint64 unsignedOf(const QJsonValue &value)
{
    // Text is parsed as an integer directly, which keeps every digit: 9007199254740993 taken
    // through a double would become 9007199254740992.
    if (value.isString())
        return value.toString().toULongLong();
    const double number = value.toDouble(0);
    // The bound is 2^64, which a double holds exactly while the largest quint64 is not
    // representable, hence the strict comparison. Fractions are cut off, so 2.9 gives 2, and -1
    // gives 0.
    return number >= 0 && number < 18446744073709551616.0 ? quint64(number) : 0;
}

qint64 signedOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().toLongLong();
    const double number = value.toDouble(0);
    // The lower bound -2^63 is itself a valid qint64 and is included; 2^63 is one past the largest
    // and is excluded.
    return number >= -9223372036854775808.0 && number < 9223372036854775808.0 ? qint64(number) : 0;
}

int intOf(const QJsonValue &value)
{
    // Range is checked before narrowing, so 4294967297 gives 0 instead of wrapping round to 1.
    const qint64 number = signedOf(value);
    return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max() ? int(number) : 0;
}

// The entry's "id", whatever JSON type it came as, read through its text.
QString idText(const QJsonValue &value)
{
    // A large double turned straight into text can come out in exponent form, which toULongLong
    // would later read as 0. Going through quint64 gives plain digits.
    if (value.isDouble())
        return QString::number(unsignedOf(value));
    return value.toVariant().toString();
}

QString text(const QJsonValue &value)
{
    return value.isString() ? value.toString() : value.toVariant().toString();
}

} // namespace

QString ChatSendAttachments::stickerContent(const EmotionItem &item)
{
    QJsonObject content{{QStringLiteral("id"), item.id()},
                        {QStringLiteral("pkgId"), item.pkgId()},
                        // As text: a JSON number does not hold every 64-bit tag.
                        {QStringLiteral("timeTag"), QString::number(item.timeTag())},
                        {QStringLiteral("source_src"), item.sourceUrl().toString()},
                        {QStringLiteral("thumb_src"), item.thumbUrl().toString()},
                        {QStringLiteral("version"), item.version()}};
    const auto names = item.names();
    // A name key is written only for a language the sticker has, so a reader must expect either
    // one to be absent.
    if (names.contains(QLocale::Chinese))
        content.insert(QStringLiteral("name_zh"), names.value(QLocale::Chinese));
    if (names.contains(QLocale::English))
        content.insert(QStringLiteral("name_en"), names.value(QLocale::English));
    return compact(content);
}

QString ChatSendAttachments::contactCardContent(const UserInfo &user)
{
    // QJsonValue has no constructor for quint64, so the uid is passed as signed. The gender goes
    // through quint8 first, which keeps the written number between 0 and 255.
    return compact(QJsonObject{{QStringLiteral("name"), user.displayName},
                               {QStringLiteral("mobile"), user.telephone},
                               {QStringLiteral("gender"), int(quint8(user.gender))},
                               {QStringLiteral("birthday"), user.birthday},
                               {QStringLiteral("location"), user.location},
                               {QStringLiteral("sign"), user.sign},
                               {QStringLiteral("uid"), qint64(user.uid)}});
}

int ChatSendAttachments::sendContactCards(const ClusterID &id, const std::vector<quint64> &uids)
{
    auto *contacts = ContactsEngine::instance();
    auto *chat = ChatEngine::instance();
    int sent = 0;
    for (const quint64 uid : uids) {
        const UserInfoPtr user = contacts->userInfo(uid, 0);
        if (!user) {
            qInfo() << "can not find user info for" << uid;
            continue;
        }
        chat->sendCustomMsg(ContactCardType, id, contactCardContent(*user), QString(), {}, 0);
        // Counts cards handed to the engine; whether they are delivered is not known here.
        ++sent;
    }
    return sent;
}

int ChatSendAttachments::sendCloudDiskFiles(const ClusterID &id, const QString &json)
{
    // A failed parse and valid JSON of another shape, such as a single object, end the same way.
    // Only the length is logged, not the selection's text.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        qWarning() << "the cloud-disk selection is no JSON array, nothing sent; length" << json.size();
        return 0;
    }
    auto *chat = ChatEngine::instance();
    int sent = 0;
    const QJsonArray entries = document.array();
    for (int index = 0; index < entries.size(); ++index) {
        if (!entries.at(index).isObject()) {
            qWarning() << "cloud-disk entry" << index << "is no object, skipped";
            continue;
        }
        const QJsonObject entry = entries.at(index).toObject();
        // Going through QVariant accepts a boolean, a number or text: 1 and "true" mark a folder,
        // while 0, "0", "false" and a missing key do not.
        if (entry.value(QStringLiteral("isFolder")).toVariant().toBool())
            continue;
        const QString fileId = idText(entry.value(QStringLiteral("id")));
        const QString name = entry.value(QStringLiteral("name")).toString();
        const quint64 orgDiskId = unsignedOf(entry.value(QStringLiteral("orgDiskId")));
        const quint64 schoolUid = unsignedOf(entry.value(QStringLiteral("schoolUid")));
        const int type = intOf(entry.value(QStringLiteral("type")));
        // Only entries with no organisation disk and a type from 1 to 3 take the typed calls. Type
        // 2 with orgDiskId 0 goes to sendDiskItemType2; type 2 with orgDiskId 7, or type 5 with
        // orgDiskId 0, falls through to the image and file calls below.
        if (entry.contains(QStringLiteral("type")) && orgDiskId == 0 && type >= 1 && type <= 3) {
            const quint64 diskId = fileId.toULongLong();
            if (type == 1)
                chat->sendDiskItemType1(id, diskId, name);
            else if (type == 2)
                chat->sendDiskItemType2(id, diskId, name);
            else
                chat->sendDiskItemType3(id, diskId, name);
            ++sent;
            continue;
        }
        // The name alone decides whether the entry goes as an image; size, preview and duration
        // are then not read.
        if (ChatTextEdit::filterImage(name)) {
            chat->sendOrgDiskImage(id, fileId.toLongLong(), schoolUid, orgDiskId);
        } else {
            const quint64 size = unsignedOf(entry.value(QStringLiteral("size")));
            const bool alias = entry.contains(QStringLiteral("alias")) && intOf(entry.value(QStringLiteral("alias"))) == 1;
            // The cast through uint keeps the low 32 bits, unlike intOf, which gives 0 for a value
            // beyond int: 4294967295 arrives as -1.
            const int transitionState = int(uint(unsignedOf(entry.value(QStringLiteral("transitionState")))));
            // The entry's size is scaled by 1024 on the way, so 3 is passed as 3072.
            chat->sendOrgDiskFile(id, type, fileId.toULongLong(), name, size * 1024, transitionState,
                                  text(entry.value(QStringLiteral("previewImg"))),
                                  text(entry.value(QStringLiteral("duration"))), schoolUid, orgDiskId, alias);
        }
        ++sent;
    }
    return sent;
}

QString ChatSendAttachments::cloudChooserParameters(const ClusterID &id)
{
    // With school 42 the result is "?forbidTransKivppt=1&sid=42"; without a record, or with school
    // 0, the first part stands alone. It must come first because it carries the question mark.
    QString parameters = QStringLiteral("?forbidTransKivppt=1");
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(id, false);
    if (info && info->schoolId != 0)
        parameters += QStringLiteral("&sid=%1").arg(info->schoolId, 0);
    return parameters;
}

bool ChatSendAttachments::pickContacts(QWidget *parent, std::vector<quint64> &uids)
{
    ContactsSelectViewModel *tool = ContactsSelectViewModel::createContactsSelectTool(2, QString(), nullptr, false);
    QWidget *picker = tool->getContactsSelectWidget();
    picker->setMinimumSize(688, 568);
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    KivCustomNormalDialog dialog(true, 5, parent, Qt::WindowFlags(), nullptr);
    // Replaces all window flags, and is done before exec because changing them hides a widget
    // already shown.
    dialog.setWindowFlags(Qt::Window);
    dialog.setCenterWidget(picker, true);
    dialog.setTitleText(KivChat::trId("ID_ChatSend_SendCard"));
    QObject::connect(tool, &ContactsSelectViewModel::okBtnClicked, &dialog, &QDialog::accept);
    QObject::connect(tool, &ContactsSelectViewModel::cancelBtnClicked, &dialog, &QDialog::reject);
    // The caller's list is left untouched unless the dialog is accepted.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    uids = tool->getSelectedUsers();
    return true;
}

bool ChatSendAttachments::pickCloudFiles(QWidget *parent, const QString &parameters, QString &json)
{
    auto *chooser = new CloudFileSelectWidget(nullptr, parameters);
    chooser->setFixedSize(820, 540);
    auto *container = new QWidget;
    container->setObjectName(QStringLiteral("containerWidget"));
    // The selector names the container, so the background and border do not spread to the chooser
    // inside it.
    container->setStyleSheet(QStringLiteral("QWidget#containerWidget{background: #F2F2F2; border: none;}"));
    auto *layout = new QVBoxLayout(container);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chooser);
    KivCustomNormalDialog dialog(1, parent, Qt::WindowFlags(), nullptr, false);
    dialog.setCenterWidget(container, true);
    dialog.setTitleText(KivChat::trId("ID_SelectFiles"));
    // Only the chooser's OK button is wired here; closing the dialog any other way leaves json
    // unchanged and returns false.
    QObject::connect(chooser, &CloudFileSelectBaseWidget::clickBtnOk, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Read while the dialog is still alive, before the function's end destroys it.
    json = chooser->params();
    return true;
}
