// The page's create and edit dialogs and the service requests behind them, against the
// loopback service: what each save sends, the invitations, the reload, the limits, the
// collection's details, covers, the user agreement, failures, Cancel, and a page that goes
// while it waits.
#include "EngineFixture.h"
#include "FormHelpers.h"
#include "IdTexts.h"
#include "LogCapture.h"
#include "MicrolectureTestPage.h"
#include "ModalAnswerer.h"
#include "StoreFixture.h"

#include <KivChat/microlecture/CreateCollectionWidget.h>
#include <KivChat/microlecture/CreateMicrolectureWidget.h>
#include <KivChat/microlecture/MicrolectureManager.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivCommon/ShareToChatTool.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>
#include <KivUtils/KivNetworkUtil.h>
#include <KivWebControl/KivWebView.h>
#include <KivWidgets/KivCustomLineEdit.h>
#include <KivWidgets/KivMessageBox.h>
#include <KivWidgets/KivProfilePhotoWidget.h>

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <functional>
#include <memory>

using namespace FormHelpers;

namespace {

// The uids ascend on purpose of comparison: a row may pick Ben before Ann, and the expected list
// still reads 2001,2002. The user's own uid is not among them; it is EngineFixture::MyUid, which
// the expected requests show as 1000.
constexpr quint64 Ann = 2001;
constexpr quint64 Ben = 2002;
constexpr quint64 Cid = 2003;
constexpr quint64 Dee = 2004;

// The other paths are built from this one while the program starts, and constants of one source
// file are initialised from top to bottom, so it has to stay first. The query is part of each key:
// all actions share one path and are told apart only by it, both when a reply is set and when
// requests are counted.
const QString ApiPath = QStringLiteral("/api/microlecture.api.php");
const QString ConfigPath = ApiPath + QStringLiteral("?action=getConfig");
const QString EditLecturePath = ApiPath + QStringLiteral("?action=editLecture");
const QString CreateCollectionPath = ApiPath + QStringLiteral("?action=createCollection");
const QString EditCollectionPath = ApiPath + QStringLiteral("?action=editCollection");

// An errno of 1 stands for success and any other number for a refusal. serviceReply(4005) gives an
// error_info of errno 4005 with the error "refused" and an empty data object, while
// serviceReply(1) gives an empty error text.
QByteArray serviceReply(int errorNo, const QJsonObject &data = QJsonObject())
{
    return QJsonDocument(QJsonObject{
                             {"error_info", QJsonObject{{"errno", errorNo}, {"error", errorNo == 1 ? "" : "refused"}}},
                             {"data", data},
                         })
        .toJson(QJsonDocument::Compact);
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The size serves as the picture's fingerprint: a test sends out 40x30 and looks for 40x30 in the
// saved request, whatever the encoding did to the bytes. The image is filled because a new QImage
// holds uninitialised pixels.
QByteArray pictureBytes(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// The fields of a multipart request in order, a picture by its size: "UID=1000 coverImg=40x30 ...".
QString fieldsOf(const LoopbackHttpRequest &request)
{
    QStringList fields;
    for (const LoopbackHttpPart &part : request.parts) {
        if (part.name == QLatin1String("coverImg")) {
            // A part that does not decode is shown by its length in bytes, so an empty cover part
            // reads coverImg=0. Stray bytes that are no picture would show their count and fail a
            // comparison with 0.
            const QImage image = QImage::fromData(part.body);
            fields << QStringLiteral("coverImg=%1").arg(image.isNull() ? QString::number(part.body.size())
                                                                         : QStringLiteral("%1x%2")
                                                                               .arg(image.width())
                                                                               .arg(image.height()));
        } else {
            fields << part.name + QLatin1Char('=') + QString::fromUtf8(part.body);
        }
    }
    return fields.join(QLatin1Char(' '));
}

// Translations that give the suggested collection name a place for the user's name.
class CollectionNameText : public QTranslator
{
public:
    // Nothing is loaded from a file, so the base class would call this translator empty, and
    // installTranslator would then return false and announce no language change.
    bool isEmpty() const override { return false; }
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        // Only one source text is answered here. The null string for the rest makes Qt ask the
        // translator installed before this one, so other ids keep their usual text.
        return qstrcmp(sourceText, "ID_Microlecture_collection") == 0 ? QStringLiteral("XXX's lessons (XXX)")
                                                                       : QString();
    }
};

// A name typed into a form whose name field is empty (a new collection of an unknown user).
void nameIt(QWidget *form)
{
    // Only empty fields are filled, so a name that came with the request, such as "Maths", stays.
    // Call this before clicking OK: the button is disabled while the name is empty, and click() on
    // a disabled button does nothing, so no save would be sent.
    for (auto *field : form->findChildren<QLineEdit *>()) {
        if (field->text().isEmpty())
            field->setText(QStringLiteral("Mine"));
    }
}

// The form in a dialog, by its kind.
QWidget *formOf(QDialog *dialog)
{
    // The two forms are told apart by class, as both dialogs reach the tests as a plain QDialog.
    // The result is null when the dialog holds neither, for instance when it is a message box.
    if (auto *collection = dialog->findChild<CreateCollectionWidget *>())
        return collection;
    return dialog->findChild<CreateMicrolectureWidget *>();
}

} // namespace

// Each test queues the answers to the dialogs it expects, calls a slot of the page as its script
// would, and then compares what the loopback server, the web view and the share tool have
// recorded. The user's part runs inside the dialog's handler, so values needed afterwards are
// carried out in local variables and checked once the dialog is gone.
class TestMicrolectureDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachSaveSendsItsFieldsInOrder_data();
    void eachSaveSendsItsFieldsInOrder();
    void onlyNewCollaboratorsAreInvited_data();
    void onlyNewCollaboratorsAreInvited();
    void aSavedCollectionReloadsItsAddressWithTheNewId_data();
    void aSavedCollectionReloadsItsAddressWithTheNewId();
    void theCollaboratorLimitComesFromTheConfiguration_data();
    void theCollaboratorLimitComesFromTheConfiguration();
    void aFailedDetailRequestStillOpensTheDialog();
    void coversAreFetchedWithOneRedirection_data();
    void coversAreFetchedWithOneRedirection();
    void aCoverTheServiceHoldsStillLetsTheFormOpen_data();
    void aCoverTheServiceHoldsStillLetsTheFormOpen();
    void theSuggestedNameCarriesTheUsersName_data();
    void theSuggestedNameCarriesTheUsersName();
    void withoutAgreementEveryOkAsksFirst();
    void aFailedSaveKeepsTheDialogWithTheServicesText_data();
    void aFailedSaveKeepsTheDialogWithTheServicesText();
    void cancelTellsThePageNothing_data();
    void cancelTellsThePageNothing();
    void aPageThatGoesWhileItWaitsIsLeftAlone_data();
    void aPageThatGoesWhileItWaitsIsLeftAlone();

private:
    // Runs the page's slot with the request; act is what the user does in the form's dialog
    // (the dialog's own result stands once a save or Cancel finished it).
    void runDialog(MicrolectureTestPage &page, const QString &slot, const QJsonObject &request,
                   const std::function<void(QDialog *, QWidget *form)> &act);
    // The details of collection 31: the collaborators and those not yet accepted.
    void serveDetails(const QList<QVariant> &collaborators, const QList<QVariant> &unCollaborators,
                      const QString &cover = QStringLiteral("covers/c.png"));
    QStringList pageAnswers(MicrolectureTestPage &page) const;
    QStringList invitations() const;

    // Installed once for the whole run, so it is a member that lives as long as the test object.
    // Titles and texts are compared with ids such as ID_Tip.
    IdTexts m_texts;
    // Made anew for each row, so the counts of requestsTo start at zero and no reply set by one
    // row reaches the next.
    std::unique_ptr<LoopbackHttpServer> m_server;
    // Holds the queued answers and the list of dialogs asked so far. It is also new for each row,
    // which lets tests compare asked() with exact counts and positions.
    std::unique_ptr<ModalAnswerer> m_answers;
};

void TestMicrolectureDialogs::initTestCase()
{
    StoreFixture::reset();
    QCoreApplication::installTranslator(&m_texts);
    // The process's store: the service's error texts come with its load.
    QSignalSpy loaded(&MicrolectureManager::instance(), &MicrolectureManager::reloadDraftList);
    // The spy above is attached before the load starts; a signal sent before it existed would be
    // missed and the wait would run into its timeout.
    MicrolectureManager::instance().initMicrolecture();
    // A failure here makes Qt Test skip all test functions, which is wanted: the tests of refused
    // saves compare texts that this load provides.
    QVERIFY(loaded.wait(StoreFixture::LoadTimeoutMs));
}

// Qt Test calls this before each data row, not just once for a test function. What is set here is
// the normal, successful service; a test replaces single replies afterwards, and the reply set
// last for a path is the one that counts.
void TestMicrolectureDialogs::init()
{
    EngineFixture::reset();
    m_server = std::make_unique<LoopbackHttpServer>();
    QVERIFY(m_server->isListening());
    const QString base = m_server->baseUrl().toString();
    // The web address gets the extra /web, so a relative address such as covers/c.png is requested
    // as /web/covers/c.png, while the service's own paths start at the server's root. The checks
    // on paths further down rely on this split.
    KivEngine::CoreEngine::instance()->setBaseUrls(base + QStringLiteral("/web"), base);
    KivNetworkUtil::instance()->setBaseUrl(m_server->baseUrl());
    for (const auto &person : {std::make_pair(Ann, "Ann"), std::make_pair(Ben, "Ben"), std::make_pair(Cid, "Cid"),
                               std::make_pair(Dee, "Dee")})
        addContact(person.first, QLatin1String(person.second));
    // The limit of 5 collaborators leaves room for the largest pick in this file, which is all
    // four contacts.
    m_server->setReply(ConfigPath, serviceReply(1, QJsonObject{{"COLLECTION_MAX", 20}, {"LECTURE_MAX", 50},
                                                               {"COLLABORATOR_MAX", 5}}));
    m_server->setReply(EditLecturePath, serviceReply(1));
    // The id 31 is what the new collection's invitations carry later, and the edit requests use
    // the same number, so both kinds of rows can expect "31 [...]".
    m_server->setReply(CreateCollectionPath, serviceReply(1, QJsonObject{{"collectionId", 31}}));
    m_server->setReply(EditCollectionPath, serviceReply(1));
    m_server->setReply(QStringLiteral("/web/covers/c.png"), pictureBytes(40, 30, "PNG"), 200, "image/png");
    serveDetails({}, {});
    m_answers = std::make_unique<ModalAnswerer>();
}

void TestMicrolectureDialogs::cleanup()
{
    // The answerer goes before the server, and both go before the wait below, because the held
    // requests can only end when the server closes their connections.
    m_answers.reset();
    m_server.reset();
    // A request the service held ends once the service is gone: let its reply finish and go.
    QTest::qWait(100);
    // Objects given to deleteLater are destroyed here at the latest. Left alone they could live
    // into the next row and act on its new server.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestMicrolectureDialogs::runDialog(MicrolectureTestPage &page, const QString &slot, const QJsonObject &request,
                                        const std::function<void(QDialog *, QWidget *)> &act)
{
    bool opened = false;
    // The answer is queued before the page is called, since the slot may open its dialog and wait
    // in it before page.call returns.
    m_answers->answerDialog([&opened, act](QDialog *dialog) {
        // The flag is set before act runs, but both happen in one handler on the same thread. The
        // wait at the end of runDialog can only look at the flag after the handler has returned,
        // so act has finished by the time runDialog comes back.
        opened = true;
        act(dialog, formOf(dialog));
        // This result matters only if act left the dialog open. It closes the dialog without
        // saving, so a test that merely reads the form needs no click of its own.
        return int(QDialog::Rejected);
    });
    page.call(slot, {json(request), QStringLiteral("cb")});
    // The collection's dialog opens once its details have come.
    QTRY_VERIFY(opened);
}

void TestMicrolectureDialogs::serveDetails(const QList<QVariant> &collaborators,
                                           const QList<QVariant> &unCollaborators, const QString &cover)
{
    // The uids are variants so that a row can mix the two forms a service may send: Ann goes out
    // as the number 2001, QString::number(Ben) as the text "2002". Both have to be read as the
    // same kind of uid.
    auto users = [](const QList<QVariant> &uids) {
        QJsonArray list;
        for (const QVariant &uid : uids)
            list.append(QJsonObject{{"UID", QJsonValue::fromVariant(uid)}, {"name", "someone"}});
        return list;
    };
    // This replaces the details set in init, so a test that needs its own has to call it before it
    // opens the dialog.
    m_server->setReply(KivHttpManager::MicroLectureDetailPath,
                       serviceReply(1, QJsonObject{{"cover", cover},
                                                   {"collaborators", users(collaborators)},
                                                   {"unCollaborators", users(unCollaborators)}}));
}

// Script calls and page loads go into one list in the order they happened, so a test sees both
// what the page was told and that nothing else followed.
QStringList TestMicrolectureDialogs::pageAnswers(MicrolectureTestPage &page) const
{
    QStringList answers;
    for (const EngineCall &call : page.getWebView()->recorder().calls()) {
        if (call.name == QLatin1String("callJs"))
            answers << call.args.value(0).toString();
        if (call.name == QLatin1String("load"))
            answers << QStringLiteral("load ")
                           + call.args.value(0).toUrl().toString().remove(m_server->baseUrl().toString());
    }
    // The page's own first load.
    answers.removeFirst();
    return answers;
}

// One line for each call of the share tool, for example: 31 [2004] "2004". That is the
// collection's id, then the call's arguments 3 and 4. An invitation without new people still gives
// a line, 31 [] "", which is different from no call at all.
QStringList TestMicrolectureDialogs::invitations() const
{
    QStringList sent;
    for (const EngineCall &call : ShareToChatTool::instance()->recorder().calls(QStringLiteral("shareInviteMicrolecture")))
        sent << QStringLiteral("%1 [%2] \"%3\"")
                    .arg(call.args.value(1).toString(), call.args.value(3).toString(), call.args.value(4).toString());
    return sent;
}

void TestMicrolectureDialogs::eachSaveSendsItsFieldsInOrder_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fields");

    // 9007199254740993 is 2 to the power of 53 plus 1, the first whole number a double cannot
    // hold. If the id passed through a double on its way, the request would carry ...992 instead.
    // The collection's id and name are in the request too, but are not sent with a micro-lecture.
    QTest::newRow("a micro-lecture")
        << "editMicrolecture"
        << QJsonObject{{"microlectureId", "9007199254740993"}, {"isOpen", 0}, {"name", "Week 1"}, {"brief", "Sums"},
                       {"coverUrl", "covers/c.png"}, {"collectionId", 31}, {"collectionName", "Maths"}}
        << EditLecturePath << "UID=1000 lectureId=9007199254740993 coverImg=40x30 name=Week 1 intro=Sums isOpen=0";
    // A missing brief and a missing cover are sent as empty fields, not left out. Here isOpen
    // comes as the text "1", in the row above as the number 0; both have to be understood.
    QTest::newRow("a micro-lecture without a cover")
        << "editMicrolecture" << QJsonObject{{"microlectureId", 3}, {"name", "Week 1"}, {"isOpen", "1"}}
        << EditLecturePath << "UID=1000 lectureId=3 coverImg=0 name=Week 1 intro= isOpen=1";
    // With an empty request the id is sent as 0 and isOpen as 1. The name is the one the test
    // types in.
    QTest::newRow("a new collection") << "createCollection" << QJsonObject{} << CreateCollectionPath
                                      << "UID=1000 collectionId=0 coverImg=0 name=Mine intro= collaboratorUids= isOpen=1";
    // 4294967303 is 2 to the power of 32 plus 7. An id cut to 32 bits would arrive as 7, so this
    // row shows that the width is kept.
    QTest::newRow("an edited collection")
        << "editCollection"
        << QJsonObject{{"collectionId", "4294967303"}, {"name", "Maths"}, {"brief", "All of it"}, {"isOpen", 0},
                       {"coverUrl", "covers/c.png"}}
        << EditCollectionPath
        << "UID=1000 collectionId=4294967303 coverImg=40x30 name=Maths intro=All of it collaboratorUids= isOpen=0";
}

void TestMicrolectureDialogs::eachSaveSendsItsFieldsInOrder()
{
    QFETCH(QString, slot);
    QFETCH(QJsonObject, request);
    QFETCH(QString, path);
    QFETCH(QString, fields);

    MicrolectureTestPage page;
    int finished = -1;
    runDialog(page, slot, request, [&](QDialog *dialog, QWidget *form) {
        // The user is unknown in this test, so a new collection gets no suggested name and OK
        // would stay disabled. The other rows bring their name in the request.
        if (slot == QLatin1String("createCollection"))
            child<KivCustomLineEdit>(form, QStringLiteral("collectionNameEdit"))->setText(QStringLiteral("Mine"));
        QSignalSpy done(dialog, &QDialog::finished);
        // The test relies on click() returning only after the service has answered and the dialog
        // has closed; the signal is read right after it. A value of -1 means that the dialog never
        // finished.
        button(form, "okBtn")->click();
        finished = done.isEmpty() ? -1 : done.first().first().toInt();
    });

    QCOMPARE(finished, int(QDialog::Accepted));
    const QList<LoopbackHttpRequest> saves = m_server->requestsTo(path);
    QCOMPARE(saves.size(), 1);
    // The whole line is compared, so a missing, additional or misplaced field fails the row just
    // as a wrong value does.
    QCOMPARE(fieldsOf(saves.first()), fields);
}

void TestMicrolectureDialogs::onlyNewCollaboratorsAreInvited_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QList<QVariant>>("collaborators");
    QTest::addColumn<QList<QVariant>>("unCollaborators");
    QTest::addColumn<QList<quint64>>("pick");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("invited");

    QTest::newRow("a new collection without collaborators")
        << "createCollection" << QList<QVariant>{} << QList<QVariant>{} << QList<quint64>{} << "" << "31 [] \"\"";
    // Ben is picked before Ann, yet both the request and the invitation list the uids in ascending
    // order.
    QTest::newRow("a new collection with two")
        << "createCollection" << QList<QVariant>{} << QList<QVariant>{} << QList<quint64>{Ben, Ann} << "2001,2002"
        << "31 [2001,2002] \"2001,2002\"";
    // Cid has not accepted yet but still counts as a collaborator: the save has to send all three
    // uids, or Cid would be dropped from the collection. Nobody is new, so nobody is invited.
    QTest::newRow("an edit without changes")
        << "editCollection" << QList<QVariant>{Ann, QString::number(Ben)} << QList<QVariant>{Cid} << QList<quint64>{}
        << "2001,2002,2003" << "31 [] \"\"";
    // The picker is given all four people, three of whom are known from the details. The save
    // carries 2001 to 2004, the invitation only 2004, which is the pick without those already
    // listed as accepted or waiting.
    QTest::newRow("an edit adding one")
        << "editCollection" << QList<QVariant>{Ann, Ben} << QList<QVariant>{Cid}
        << QList<quint64>{Ann, Ben, Cid, Dee} << "2001,2002,2003,2004" << "31 [2004] \"2004\"";
}

void TestMicrolectureDialogs::onlyNewCollaboratorsAreInvited()
{
    QFETCH(QString, slot);
    QFETCH(QList<QVariant>, collaborators);
    QFETCH(QList<QVariant>, unCollaborators);
    QFETCH(QList<quint64>, pick);
    QFETCH(QString, sent);
    QFETCH(QString, invited);

    serveDetails(collaborators, unCollaborators);
    MicrolectureTestPage page;
    runDialog(page, slot, QJsonObject{{"collectionId", 31}, {"name", "Maths"}}, [&](QDialog *, QWidget *form) {
        nameIt(form);
        if (!pick.isEmpty()) {
            // Queued before the click below, because the click opens the picker as a dialog of its
            // own on top of the form.
            m_answers->answerDialog([&](QDialog *pickerDialog) {
                auto *picker = pickerDialog->findChild<ContactsSelectViewModel *>();
                // If the picker is not found or does not take the selection, OK is not pressed and
                // the picker is rejected. The collaborators then stay as they were and the
                // comparison of the sent uids fails.
                if (picker && picker->selectUsers(std::vector<quint64>(pick.begin(), pick.end())))
                    picker->clickOk();
                return int(QDialog::Rejected);
            });
            button(form, "collaboratorsEditWidget")->click();
        }
        button(form, "okBtn")->click();
    });

    const QString path = slot == QLatin1String("createCollection") ? CreateCollectionPath : EditCollectionPath;
    QCOMPARE(m_server->requestsTo(path).size(), 1);
    // The space after the list is part of the pattern. It marks where the field ends; without it
    // an expected "2001,2002" would also match a request that sent "2001,2002,2003".
    QVERIFY(fieldsOf(m_server->requestsTo(path).first()).contains(QStringLiteral("collaboratorUids=%1 ").arg(sent)));
    QCOMPARE(invitations(), QStringList{invited});
}

void TestMicrolectureDialogs::aSavedCollectionReloadsItsAddressWithTheNewId_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QJsonObject>("request");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("answers");

    // The address ends in an open "cid=", so the page is expected to add the id at the very end.
    const QString reload = QStringLiteral("client/pages/microlecture/collection/?from=im&cid=");
    // The id comes as a text and is again too large for a double, so an answer read as a plain
    // JSON number would load the wrong collection.
    QTest::newRow("created: the new 64-bit id appended")
        << "createCollection" << QJsonObject{{"reloadUrl", reload}}
        << serviceReply(1, QJsonObject{{"collectionId", "9007199254740993"}})
        << QStringList{"load /web/" + reload + "9007199254740993"};
    // The leading slash must not be doubled: "/client/..." is loaded from /web/client/..., just
    // like the address without it.
    QTest::newRow("created: the id as a number")
        << "createCollection" << QJsonObject{{"reloadUrl", "/" + reload}} << serviceReply(1, QJsonObject{{"collectionId", 77}})
        << QStringList{"load /web/" + reload + "77"};
    QTest::newRow("created, no reload address: the list")
        << "createCollection" << QJsonObject{} << serviceReply(1, QJsonObject{{"collectionId", 77}})
        << QStringList{"reloadMicrolectureList"};
    // The reply to an edit carries no id, so the 31 has to come from the request.
    QTest::newRow("edited: its own id appended")
        << "editCollection" << QJsonObject{{"collectionId", 31}, {"name", "Maths"}, {"reloadUrl", reload}}
        << serviceReply(1) << QStringList{"load /web/" + reload + "31"};
    // No reload address is given here. The isVideoPage flag then decides which script the page
    // gets, requestVideoPage for 1 and reloadMicrolectureList for 0 or when it is absent.
    QTest::newRow("edited from the video page")
        << "editCollection" << QJsonObject{{"collectionId", 31}, {"name", "Maths"}, {"isVideoPage", 1}}
        << serviceReply(1) << QStringList{"requestVideoPage"};
    QTest::newRow("a micro-lecture from the video page")
        << "editMicrolecture" << QJsonObject{{"microlectureId", 3}, {"name", "Week 1"}, {"isVideoPage", 1}}
        << serviceReply(1) << QStringList{"requestVideoPage"};
    QTest::newRow("a micro-lecture from the list")
        << "editMicrolecture" << QJsonObject{{"microlectureId", 3}, {"name", "Week 1"}, {"isVideoPage", 0}}
        << serviceReply(1) << QStringList{"reloadMicrolectureList"};
}

void TestMicrolectureDialogs::aSavedCollectionReloadsItsAddressWithTheNewId()
{
    QFETCH(QString, slot);
    QFETCH(QJsonObject, request);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, answers);

    // All three save paths get the row's reply, which spares the rows a path column; the slot uses
    // only its own.
    for (const QString &path : {CreateCollectionPath, EditCollectionPath, EditLecturePath})
        m_server->setReply(path, reply);
    MicrolectureTestPage page;
    runDialog(page, slot, request, [&](QDialog *, QWidget *form) {
        child<QLineEdit>(form, slot == QLatin1String("editMicrolecture") ? QStringLiteral("microlectureNameEdit")
                                                                         : QStringLiteral("collectionNameEdit"))
            ->setText(QStringLiteral("Mine"));
        button(form, "okBtn")->click();
    });
    // The complete list is compared, so a page that loaded the address and also refreshed the list
    // would fail.
    QCOMPARE(pageAnswers(page), answers);
}

void TestMicrolectureDialogs::theCollaboratorLimitComesFromTheConfiguration_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("logged");

    QTest::newRow("the service's limit") << serviceReply(1, QJsonObject{{"COLLABORATOR_MAX", 8}}) << 200 << 8 << false;
    QTest::newRow("the limit as a text") << serviceReply(1, QJsonObject{{"COLLABORATOR_MAX", "6"}}) << 200 << 6 << false;
    // A reply that succeeds without the limit also ends in 0, but it is no failure and so leaves
    // no line in the log. The three rows below reach the same 0 through a failure, and only the
    // log tells the cases apart.
    QTest::newRow("no limit in the reply: 0, read all the same")
        << serviceReply(1, QJsonObject{{"COLLECTION_MAX", 20}}) << 200 << 0 << false;
    // The refused reply does carry a limit of 8; it must not be used.
    QTest::newRow("refused: 0") << serviceReply(4003, QJsonObject{{"COLLABORATOR_MAX", 8}}) << 200 << 0 << true;
    QTest::newRow("a server error: 0") << QByteArray("oops") << 500 << 0 << true;
    QTest::newRow("not JSON: 0") << QByteArray("<html>") << 200 << 0 << true;
}

void TestMicrolectureDialogs::theCollaboratorLimitComesFromTheConfiguration()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(int, limit);
    QFETCH(bool, logged);

    m_server->setReply(ConfigPath, reply, status);
    LogCapture logs;
    MicrolectureTestPage page;
    // Starts at -1 because 0 is an expected limit; a form that was never read cannot pass for one
    // with the limit 0.
    int seen = -1;
    runDialog(page, QStringLiteral("createCollection"), QJsonObject{}, [&](QDialog *, QWidget *form) {
        // The cast is sound because createCollection opens the collection's form, which formOf
        // looks for first.
        seen = static_cast<CreateCollectionWidget *>(form)->collaboratorCheckMax();
    });
    QCOMPARE(seen, limit);
    // One request for one dialog: a failed read of the limits is not tried again.
    QCOMPARE(m_server->requestsTo(ConfigPath).size(), 1);
    QCOMPARE(m_server->requestsTo(ConfigPath).first().form.value("UID"), QString::number(EngineFixture::MyUid));
    QCOMPARE(!logs.containing(QStringLiteral("networkError=")).isEmpty(), logged);
}

void TestMicrolectureDialogs::aFailedDetailRequestStillOpensTheDialog()
{
    m_server->setReply(KivHttpManager::MicroLectureDetailPath, serviceReply(4005));
    LogCapture logs;
    MicrolectureTestPage page;
    QString line;
    QString expected;
    bool defaultCover = false;
    runDialog(page, QStringLiteral("editCollection"),
              QJsonObject{{"collectionId", 31}, {"name", "Maths"}, {"coverUrl", "covers/c.png"}},
              [&](QDialog *dialog, QWidget *form) {
                  // A failed QCOMPARE leaves only this lambda, not the test. The flag below then
                  // stays false, so the test still stops at its own check.
                  QCOMPARE(dialog->windowTitle(), QStringLiteral("ID_Microlecture_EditCollection"));
                  const QLabel *label = rowLabel(form, "collaboratorsEditWidget");
                  line = label->text();
                  // The expected text is shortened for the same label, so the comparison holds
                  // whatever its width and font are.
                  expected = elided(label, QStringLiteral("ID_CreateCollection_InviteFriendsToCreate"));
                  // The served cover is 40x30, so any other size means that the form shows its
                  // default picture.
                  defaultCover = form->findChild<KivProfilePhotoWidget *>()->currentPixmap().size() != QSize(40, 30);
              });
    QCOMPARE(line, expected);
    QVERIFY(defaultCover);
    // The request names a cover too, but after failed details it is not fetched either.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/web/covers/c.png")).size(), 0);
    // networkError=0 together with the service's number shows that the transfer itself worked and
    // the service refused.
    QCOMPARE(logs.containing(QStringLiteral("networkError=0, errorNo=4005")).size(), 1);
    const LoopbackHttpRequest details = m_server->requestsTo(KivHttpManager::MicroLectureDetailPath).first();
    QCOMPARE(details.form.value("id"), QStringLiteral("31"));
}

void TestMicrolectureDialogs::coversAreFetchedWithOneRedirection_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("sent");

    QTest::newRow("a PNG") << "png" << "coverImg=40x30";
    // The size differs from that of c.png, so the picture saved can only be the JPEG itself.
    QTest::newRow("a JPEG is kept") << "jpeg" << "coverImg=48x20";
    QTest::newRow("one redirection is followed") << "one" << "coverImg=40x30";
    QTest::newRow("two redirections leave no cover") << "two" << "coverImg=0";
    QTest::newRow("a redirection to a local file leaves no cover") << "file" << "coverImg=0";
    QTest::newRow("not found: no cover") << "missing" << "coverImg=0";
    QTest::newRow("not a picture: no cover") << "text" << "coverImg=0";
}

void TestMicrolectureDialogs::coversAreFetchedWithOneRedirection()
{
    QFETCH(QString, setup);
    QFETCH(QString, sent);

    // The "missing" row has no branch below: nothing is set for this path, and that is its setup.
    const QString path = QStringLiteral("/web/covers/x");
    if (setup == QLatin1String("png"))
        m_server->setReply(path, pictureBytes(40, 30, "PNG"), 200, "image/png");
    else if (setup == QLatin1String("jpeg"))
        m_server->setReply(path, pictureBytes(48, 20, "JPEG"), 200, "image/jpeg");
    else if (setup == QLatin1String("one"))
        m_server->redirectPath(path, QStringLiteral("/web/covers/c.png"));
    else if (setup == QLatin1String("two")) {
        m_server->redirectPath(path, QStringLiteral("/web/covers/y"));
        // The chain ends at a real picture. If both redirections were followed, the save would
        // carry 40x30 instead of an empty cover, so the row tells a limit from a broken link.
        m_server->redirectPath(QStringLiteral("/web/covers/y"), QStringLiteral("/web/covers/c.png"));
    } else if (setup == QLatin1String("file"))
        m_server->redirectPath(path, QStringLiteral("file:///etc/hosts"));
    else if (setup == QLatin1String("text"))
        m_server->setTextReply(path, QStringLiteral("not a picture"));

    MicrolectureTestPage page;
    runDialog(page, QStringLiteral("editMicrolecture"),
              QJsonObject{{"microlectureId", 3}, {"name", "Week 1"}, {"coverUrl", "covers/x"}},
              [&](QDialog *, QWidget *form) { button(form, "okBtn")->click(); });
    // Only the single redirection may reach c.png. This count shows where a chain was stopped,
    // which the empty cover alone would not.
    QCOMPARE(m_server->requestsTo(QStringLiteral("/web/covers/c.png")).size(), setup == QLatin1String("one") ? 1 : 0);
    const QList<LoopbackHttpRequest> saves = m_server->requestsTo(EditLecturePath);
    QCOMPARE(saves.size(), 1);
    QVERIFY2(fieldsOf(saves.first()).contains(sent), qPrintable(fieldsOf(saves.first())));
}

void TestMicrolectureDialogs::aCoverTheServiceHoldsStillLetsTheFormOpen_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("redirected");
    QTest::addColumn<QString>("sent");

    QTest::newRow("a micro-lecture") << "editMicrolecture" << EditLecturePath << false
                                     << "UID=1000 lectureId=3 coverImg=0 name=Week 1 intro= isOpen=1";
    QTest::newRow("a micro-lecture, held after a redirection")
        << "editMicrolecture" << EditLecturePath << true << "UID=1000 lectureId=3 coverImg=0 name=Week 1 intro= isOpen=1";
    QTest::newRow("a collection") << "editCollection" << EditCollectionPath << false
                                  << "UID=1000 collectionId=31 coverImg=0 name=Week 1 intro= collaboratorUids= isOpen=1";
}

void TestMicrolectureDialogs::aCoverTheServiceHoldsStillLetsTheFormOpen()
{
    QFETCH(QString, slot);
    QFETCH(QString, path);
    QFETCH(bool, redirected);
    QFETCH(QString, sent);
    const QString held = QStringLiteral("/web/covers/held");
    if (redirected)
        m_server->redirectPath(QStringLiteral("/web/covers/moved"), held);
    // The server takes the request but does not answer it, so the form can only go on by its own
    // timeout.
    m_server->holdPath(held);
    // A collection takes its cover from the details, not only from the request, so the held
    // address has to be served there as well.
    serveDetails({}, {}, QStringLiteral("covers/held"));

    MicrolectureTestPage page;
    // What the form waits for a cover at most, short here.
    page.setCoverTimeout(300);
    // One request fits both slots, since each reads its own id: the micro-lecture is saved as 3,
    // the collection as 31.
    runDialog(page, slot,
              QJsonObject{{"microlectureId", 3},
                          {"collectionId", 31},
                          {"name", "Week 1"},
                          {"isOpen", 1},
                          {"coverUrl", redirected ? "covers/moved" : "covers/held"}},
              [&](QDialog *, QWidget *form) { button(form, "okBtn")->click(); });
    // Shows that the form did ask for the held cover, also by way of the redirection, and that it
    // did not ask twice.
    QCOMPARE(m_server->requestsTo(held).size(), 1);
    const QList<LoopbackHttpRequest> saves = m_server->requestsTo(path);
    QCOMPARE(saves.size(), 1);
    QCOMPARE(fieldsOf(saves.first()), sent);
    QVERIFY(!page.loadingWidget());
}

void TestMicrolectureDialogs::theSuggestedNameCarriesTheUsersName_data()
{
    QTest::addColumn<QString>("myName");
    QTest::addColumn<QString>("suggested");

    // The name replaces both places in the template: "XXX's lessons (XXX)" becomes "Ann's lessons
    // (Ann)".
    QTest::newRow("a known user") << "Ann" << "Ann's lessons (Ann)";
    // Without a name there is no suggestion at all, rather than a template with its places left
    // open.
    QTest::newRow("an unknown user") << QString() << QString();
}

void TestMicrolectureDialogs::theSuggestedNameCarriesTheUsersName()
{
    QFETCH(QString, myName);
    QFETCH(QString, suggested);

    CollectionNameText names;
    // Installed after the general texts, so it is asked first, and before the page is made, so the
    // form finds it.
    QCoreApplication::installTranslator(&names);
    if (!myName.isEmpty())
        EngineFixture::addUser(EngineFixture::MyUid, myName);
    LogCapture logs;
    MicrolectureTestPage page;
    QString shown;
    bool okEnabled = false;
    QString title;
    runDialog(page, QStringLiteral("createCollection"), QJsonObject{}, [&](QDialog *dialog, QWidget *form) {
        title = dialog->windowTitle();
        shown = child<QLineEdit>(form, QStringLiteral("collectionNameEdit"))->text();
        okEnabled = button(form, "okBtn")->isEnabled();
    });
    // Taken out before the first comparison, since a failed QCOMPARE returns at once.
    QCoreApplication::removeTranslator(&names);
    QCOMPARE(title, QStringLiteral("ID_Microlecture_CreateCollection"));
    QCOMPARE(shown, suggested);
    QCOMPARE(okEnabled, !suggested.isEmpty());
    // An unknown user is looked up and logged exactly once for the dialog; a known one leaves no
    // such line.
    QCOMPARE(logs.containing(QStringLiteral("can not find user info: %1").arg(EngineFixture::MyUid)).size(),
             myName.isEmpty() ? 1 : 0);
}

void TestMicrolectureDialogs::withoutAgreementEveryOkAsksFirst()
{
    MicrolectureTestPage page;
    QStringList steps;
    // Answers are used in the order they are queued: this one for the form, then the two below for
    // the agreement boxes. The boxes open while this handler is still running, so their answers
    // have to be queued before page.call, which is why runDialog is not used.
    m_answers->answerDialog([&](QDialog *dialog) -> int {
        QWidget *form = formOf(dialog);
        QSignalSpy done(dialog, &QDialog::finished);
        auto saves = [&]() { return m_server->requestsTo(EditLecturePath).size(); };
        auto asked = [&]() { return m_answers->asked(KivModal::Kind::Dialog).size(); };
        // Disagree: nothing is sent and the dialog stays.
        button(form, "okBtn")->click();
        // Two answers are waiting when OK is clicked. Once one is left, the first box has been
        // answered with No.
        if (!QTest::qWaitFor([&]() { return m_answers->pendingAnswers() == 1; }))
            steps << QStringLiteral("the box was not answered");
        // Gives a save that was sent by mistake time to arrive, so that the 0 saves mean
        // something.
        QTest::qWait(50);
        steps << QStringLiteral("disagreed: %1 saves, %2 closed").arg(saves()).arg(done.size());
        // Agree: the next OK asks again, then sends.
        button(form, "okBtn")->click();
        if (!QTest::qWaitFor([&]() { return done.size() == 1; }))
            steps << QStringLiteral("the dialog stayed");
        // The 3 dialogs asked are the form itself and one box for each OK. Having disagreed once
        // does not spare the second question.
        steps << QStringLiteral("agreed: %1 saves, asked %2").arg(saves()).arg(asked());
        return int(QDialog::Rejected);
    });
    m_answers->answerDialog(KivMessageBox::No);
    m_answers->answerDialog([](QDialog *box) {
        // The box's own button is clicked, as a user would do; the value returned is the same
        // answer.
        static_cast<KivMessageBox *>(box)->button(KivMessageBox::Yes)->click();
        return int(KivMessageBox::Yes);
    });
    page.call(QStringLiteral("editMicrolecture"),
              {json(QJsonObject{{"microlectureId", 3}, {"name", "Week 1"}, {"isAgree", 0}}), QStringLiteral("cb")});

    QCOMPARE(steps, (QStringList{"disagreed: 0 saves, 0 closed", "agreed: 1 saves, asked 3"}));
    const QList<KivModal::Asked> asked = m_answers->asked(KivModal::Kind::Dialog);
    // Entry 0 is the form, so the boxes are entries 1 and 2. Both have to show the same question.
    for (int i : {1, 2}) {
        QCOMPARE(asked.at(i).title, QStringLiteral("ID_Tip"));
        QVERIFY(asked.at(i).text.startsWith(QStringLiteral("ID_ReadAndAgree <a style='color: #009265;'href='https://")));
        QVERIFY(asked.at(i).text.endsWith(QStringLiteral("'>ID_UserAgreement_Nembrix</a>")));
        QCOMPARE(asked.at(i).choices, (QStringList{"ID_Agree", "ID_Disagree"}));
    }
    QCOMPARE(pageAnswers(page), QStringList{"reloadMicrolectureList"});
}

void TestMicrolectureDialogs::aFailedSaveKeepsTheDialogWithTheServicesText_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");

    QTest::newRow("a refused micro-lecture") << "editMicrolecture" << EditLecturePath << serviceReply(4005) << 200
                                             << "ID_MicrolectureManager_CollectionUIDNotExist";
    QTest::newRow("a refused collection") << "editCollection" << EditCollectionPath << serviceReply(4003) << 200
                                          << "ID_MicrolectureManager_UserUIDNotExist";
    // A transfer that fails has no number from the service and so no fixed text. The empty string
    // here means that any text will do, as long as there is one.
    QTest::newRow("a failed transfer") << "createCollection" << CreateCollectionPath << QByteArray("down") << 503
                                       << QString();
}

void TestMicrolectureDialogs::aFailedSaveKeepsTheDialogWithTheServicesText()
{
    QFETCH(QString, slot);
    QFETCH(QString, path);
    QFETCH(QByteArray, reply);
    QFETCH(int, status);
    QFETCH(QString, text);

    m_server->setReply(path, reply, status);
    LogCapture logs;
    MicrolectureTestPage page;
    QStringList steps;
    runDialog(page, slot, QJsonObject{{"collectionId", 31}, {"microlectureId", 3}, {"name", "Maths"}},
              [&](QDialog *dialog, QWidget *form) {
                  QSignalSpy done(dialog, &QDialog::finished);
                  // Only the new collection needs this; the edit forms already have "Maths".
                  nameIt(form);
                  // Answers the message box that reports the failure, and so has to be queued
                  // before the click that brings it up.
                  m_answers->answerDialog(KivMessageBox::Ok);
                  button(form, "okBtn")->click();
                  steps << QStringLiteral("failed: closed %1").arg(done.size());
                  // Another try, once the service answers.
                  m_server->setReply(path, serviceReply(1, QJsonObject{{"collectionId", 32}}));
                  // The same form is used again without typing anything, which shows that the
                  // failure left its contents and its OK button usable.
                  button(form, "okBtn")->click();
                  steps << QStringLiteral("saved: closed %1").arg(done.size());
              });
    QCOMPARE(steps, (QStringList{"failed: closed 0", "saved: closed 1"}));
    const QList<KivModal::Asked> asked = m_answers->asked(KivModal::Kind::Dialog);
    // The form and one message box: the second save, which succeeds, asks nothing.
    QCOMPARE(asked.size(), 2);
    if (text.isEmpty())
        QVERIFY(!asked.at(1).text.isEmpty());
    else
        QCOMPARE(asked.at(1).text, text);
    QCOMPARE(m_server->requestsTo(path).size(), 2);
    QCOMPARE(logs.containing(QStringLiteral(", errorNo=")).size(), 1);
}

void TestMicrolectureDialogs::cancelTellsThePageNothing_data()
{
    QTest::addColumn<QString>("slot");

    QTest::newRow("new collection") << "createCollection";
    QTest::newRow("collection") << "editCollection";
    QTest::newRow("micro-lecture") << "editMicrolecture";
}

void TestMicrolectureDialogs::cancelTellsThePageNothing()
{
    QFETCH(QString, slot);

    MicrolectureTestPage page;
    int finished = -1;
    // A reload address is given so that a reload after Cancel would show up among the page's
    // answers.
    runDialog(page, slot, QJsonObject{{"collectionId", 31}, {"microlectureId", 3}, {"name", "Maths"}, {"reloadUrl", "x"}},
              [&](QDialog *dialog, QWidget *form) {
                  QSignalSpy done(dialog, &QDialog::finished);
                  button(form, "cancelBtn")->click();
                  finished = done.isEmpty() ? -1 : done.first().first().toInt();
              });
    QCOMPARE(finished, int(QDialog::Rejected));
    for (const QString &path : {EditLecturePath, CreateCollectionPath, EditCollectionPath})
        QCOMPARE(m_server->requestsTo(path).size(), 0);
    // The page's first load is already taken off the list, so an empty list means that no script
    // was run and nothing was loaded again.
    QCOMPARE(pageAnswers(page), QStringList());
    QCOMPARE(invitations(), QStringList());
    QVERIFY(!page.loadingWidget());
}

void TestMicrolectureDialogs::aPageThatGoesWhileItWaitsIsLeftAlone_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("held");

    QTest::newRow("saving a micro-lecture") << "editMicrolecture" << EditLecturePath;
    QTest::newRow("saving a collection") << "editCollection" << EditCollectionPath;
    QTest::newRow("reading the limits") << "createCollection" << ConfigPath;
}

void TestMicrolectureDialogs::aPageThatGoesWhileItWaitsIsLeftAlone()
{
    QFETCH(QString, slot);
    QFETCH(QString, held);

    // The reply never comes, so the page is certain to be waiting when it is deleted.
    m_server->holdPath(held);
    auto *page = new MicrolectureTestPage;
    // Turns null when the page is deleted, which lets the timer and the wait below ask about it
    // without touching freed memory.
    QPointer<MicrolectureTestPage> guard(page);
    connect(m_server.get(), &LoopbackHttpServer::requestReceived, this, [&](const LoopbackHttpRequest &request) {
        // The held paths contain their query, so both parts of the request are joined again before
        // they are compared. The page is deleted by a timer of zero length, from the event loop
        // the page waits in, and not in the middle of the server's signal.
        if (guard && request.path + QLatin1Char('?') + request.query == held)
            QTimer::singleShot(0, this, [&]() { delete guard.data(); });
    });
    m_answers->answerDialog([](QDialog *dialog) {
        // The page can be deleted while this click is still waiting for the save, so nothing after
        // it may use the dialog or the form.
        button(formOf(dialog), "okBtn")->click();
        return int(QDialog::Rejected);
    });
    const QJsonObject request{{"collectionId", 31}, {"microlectureId", 3}, {"name", "Maths"}};
    // As the page's script would, but straight to the slot: the bridge goes with the page.
    QMetaObject::invokeMethod(page, slot.toLatin1().constData(), Q_ARG(QString, json(request)),
                              Q_ARG(QString, QStringLiteral("cb")));
    QTRY_VERIFY(!guard);
    // Shows that the page did get as far as the held request, and that its end did not cause
    // another one.
    QCOMPARE(m_server->requestsTo(held).size(), 1);
    QCOMPARE(invitations(), QStringList());
}

// The dialogs are widgets and need the QApplication this macro creates. The moc file is included
// below because a Q_OBJECT class declared in a .cpp file has no header for its generated code to
// include.
QTEST_MAIN(TestMicrolectureDialogs)
#include "tst_microlecturedialogs.moc"
