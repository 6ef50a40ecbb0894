// The service's replies behind a temporary classroom and a public class started from a chat:
// the settings ("@settings status=<HTTP status> conv=<0 course|1 one-to-one|2 group>"), the
// older settings of one-to-one conversations ("@older"), the creation ("@create"), the
// creation of a public class as its reply reaches the composer ("@public errno=<n>") and the
// students added to it ("@students"). "@form everyone=<0|1> members=<n>" answers the course's
// form (cancel=1 cancels it). Whatever they say, the flow ends with the button enabled, posts
// only into the conversation it was started in, one classroom message at most with the
// classroom the service named, a release text only after it and mentioning only whom the
// form chose (everyone only where the user may mention everyone), and a meeting only after
// the students were added.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "ModalAnswerer.h"

#include <KivChat/composer/ChatSendWidget.h>
#include <KivChat/composer/ChatTempClassroom.h>
#include <KivChat/composer/CreateTmpClassroomWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivUtils/KivHttpManager.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <algorithm>
#include <limits>
#include <memory>

using namespace KivEngine;

namespace {

const ClusterID Course(9701, ClusterType::Course);
const ClusterID Group(9702, ClusterType::Group);
const ClusterID Pair(9703, ClusterType::Private);
const std::vector<quint64> Students{9010, 9020, 9030};
constexpr quint64 Teacher = 9001;

// A service of each input's own: a request an earlier input left on its way goes nowhere.
std::unique_ptr<LoopbackHttpServer> s_service;

LoopbackHttpServer &service()
{
    return *s_service;
}

void answer(const FuzzInput::Section &section, const QString &path)
{
    const int status = int(section.number("status", 200));
    service().setReply(path, section.body, status >= 200 && status < 600 ? status : 200);
}

void addConversations()
{
    auto *contacts = ContactsEngine::instance();
    const quint64 me = CoreEngine::instance()->myUid();
    const auto add = [contacts, me](const ClusterID &id, bool withStudents) {
        ClusterInfo info;
        info.id = id;
        info.name = QStringLiteral("Class");
        info.ownerUID = Teacher;
        info.schoolId = 77;
        info.hasCourseAttr = true;
        std::vector<std::pair<quint64, int>> people{{me, ClusterMemberInfo::Teacher},
                                                    {Teacher, ClusterMemberInfo::Teacher}};
        if (withStudents) {
            for (const quint64 uid : Students)
                people.emplace_back(uid, ClusterMemberInfo::Student);
        }
        for (const auto &person : people) {
            UserInfo user;
            user.uid = person.first;
            user.nickname = QStringLiteral("Member %1").arg(person.first);
            user.displayName = user.nickname;
            contacts->addUser(user);
            auto member = std::make_shared<ClusterMemberInfo>();
            member->id = person.first;
            member->nickname = user.nickname;
            member->lessonIdentity = person.second;
            info.members.emplace(person.first, member);
        }
        contacts->addCluster(info);
    };
    add(Course, true);
    add(Group, true);
    add(Pair, false);
}

// Runs the event loop until done says so or the flow took too long (a hang).
void runUntil(const std::function<bool()> &done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        KIV_FUZZ_CHECK(clock.elapsed() < 5000);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

QList<EngineCall> sends(const char *name)
{
    return ChatEngine::instance()->recorder().calls(QLatin1String(name));
}

ChatMsgs posted(const ClusterID &id)
{
    ChatMsgs held;
    ChatEngine::instance()->queryChatMsgs(id, held, 0, std::numeric_limits<quint64>::max());
    return held;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"settings", "older", "create", "public", "students", "form"});
    s_service = std::make_unique<LoopbackHttpServer>();
    CoreEngine::instance()->setBaseUrls(service().baseUrl().toString() + QStringLiteral("/web"),
                                        service().baseUrl().toString());
    ChatEngine::instance()->setSendAnswer(ChatEngine::SendAnswer::Hold);
    addConversations();
    const FuzzInput::Section &settings = input.section("settings");
    answer(settings.present ? settings : input.unnamed(), KivHttpManager::TemporaryClassroomSettingNewPath);
    answer(input.section("older"), KivHttpManager::TemporaryClassroomSettingPath);
    answer(input.section("create"), KivHttpManager::CreateTemporaryClassroomPath);
    answer(input.section("students"), KivHttpManager::AddClassStudentPath);

    const qint64 kind = settings.number("conv", 0);
    const ClusterID shown = kind == 1 ? Pair : kind == 2 ? Group : Course;
    const FuzzInput::Section &form = input.section("form");
    const bool everyone = form.number("everyone", 0) != 0;
    std::vector<quint64> chosen(Students.begin(), Students.begin() + std::min<qint64>(qMax<qint64>(form.number("members", 1), 0), 3));
    ModalAnswerer answers;
    bool formShown = false;
    answers.answerDialog([&](QDialog *dialog) {
        auto *widget = dialog->findChild<CreateTmpClassroomWidget *>();
        if (!widget || form.number("cancel", 0) != 0)
            return int(QDialog::Rejected);
        formShown = true;
        answers.answerDialog([&](QDialog *picker) {
            auto *tool = picker->findChild<ContactsSelectViewModel *>();
            if (!tool)
                return int(QDialog::Rejected);
            if (everyone)
                tool->selectAll(true);
            else
                tool->selectUsers(chosen);
            tool->clickOk();
            return picker->result();
        });
        widget->createContactsSelectWidget();
        emit widget->clickBtnOk();
        return dialog->result();
    });

    {
        ChatSendWidget composer;
        composer.resize(600, 160);
        composer.show();
        composer.setCluster(shown);
        QAbstractButton *button = nullptr;
        for (QAbstractButton *candidate : composer.findChildren<QAbstractButton *>()) {
            if (candidate->accessibleName() == QLatin1String("btnTempClass"))
                button = candidate;
        }
        KIV_FUZZ_CHECK(button);
        button->click();
        // The settings are answered, then the creation if one was asked for: each ends in a
        // message or a box.
        runUntil([&]() { return !service().requestsTo(KivHttpManager::TemporaryClassroomSettingNewPath).isEmpty(); });
        const auto outcomes = [&]() { return sends("sendCustomMsg").size() + answers.asked(KivModal::Kind::Dialog).size(); };
        runUntil([&]() {
            if (!button->isEnabled())
                return false;
            const int creates = service().requestsTo(KivHttpManager::CreateTemporaryClassroomPath).size();
            const int asked = formShown ? 2 : 0; // the form and its picker
            return creates == 0 || outcomes() > asked;
        });
        FuzzHost::settle();
        KIV_FUZZ_CHECK(button->isEnabled());
        KIV_FUZZ_CHECK(service().requestsTo(KivHttpManager::CreateTemporaryClassroomPath).size() <= 1);

        const ChatMsgs messages = posted(shown);
        KIV_FUZZ_CHECK(messages.size() <= 2);
        for (const ClusterID &other : {Course, Group, Pair}) {
            if (other != shown)
                KIV_FUZZ_CHECK(posted(other).empty());
        }
        if (!messages.empty()) {
            KIV_FUZZ_CHECK(messages.front()->type() == ChatMsgType::TempClassroom);
            const QJsonObject content = QJsonDocument::fromJson(messages.front()->content().toUtf8()).object();
            KIV_FUZZ_CHECK(content.value(QStringLiteral("CID")).toString().toULongLong() > 0);
        }
        if (messages.size() == 2) {
            const ChatMsgPtr &release = messages.back();
            KIV_FUZZ_CHECK(release->type() == ChatMsgType::Text);
            KIV_FUZZ_CHECK(formShown && shown == Course);
            for (const quint64 uid : release->mentions()) {
                if (uid == 0)
                    KIV_FUZZ_CHECK(everyone && release->mentions().size() == 1);
                else
                    KIV_FUZZ_CHECK(std::find(Students.begin(), Students.end(), uid) != Students.end()
                                   || uid == Teacher);
            }
        }

        // A public class created for the conversation.
        const FuzzInput::Section &publicClass = input.section("public");
        if (publicClass.present) {
            const int before = int(posted(shown).size());
            const int errorNo = int(publicClass.number("errno", 1));
            button->setEnabled(false);
            QMetaObject::invokeMethod(&composer, "onCreatePublicClassFinished", Q_ARG(QByteArray, publicClass.body),
                                      Q_ARG(QVariant, QVariant::fromValue(shown)), Q_ARG(int, 0),
                                      Q_ARG(int, errorNo), Q_ARG(QString, QString()));
            runUntil([&]() { return button->isEnabled(); });
            FuzzHost::settle();
            const ChatMsgs after = posted(shown);
            KIV_FUZZ_CHECK(after.size() <= size_t(before) + 1);
            if (after.size() == size_t(before) + 1) {
                const ChatMsgPtr &meeting = after.back();
                KIV_FUZZ_CHECK(meeting->type() == ChatMsgType::Meeting);
                KIV_FUZZ_CHECK(!service().requestsTo(KivHttpManager::AddClassStudentPath).isEmpty());
                KIV_FUZZ_CHECK(meeting->mentions() == std::vector<quint64>{CoreEngine::instance()->myUid()});
                const QJsonObject content = QJsonDocument::fromJson(meeting->content().toUtf8()).object();
                KIV_FUZZ_CHECK(content.value(QStringLiteral("TeacherUID")).toString()
                               == QString::number(CoreEngine::instance()->myUid()));
            }
        }
    }
    s_service.reset();
    FuzzHost::finishInput();
    return 0;
}
