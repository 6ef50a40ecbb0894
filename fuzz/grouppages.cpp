// What a group page reads from the service and its pages for the class head image, the
// homepage tab and the teaching plan, and what a homepage card carries: the class's feature
// text ("@features background=<n>": the service's background switch, the body the class's
// avatar text), the school's brief ("@brief"), the class's name ("@name"), the teaching-plan
// window's callback ("@callback import=1": the import window's, else another's), a homepage
// card's content ("@card") and the reply to a head-image save ("@edit"). The homepage tab shows
// exactly as the switches say, the plan reloads only for its own course, the sub-windows'
// addresses give back the name as it was, the card's ids go as whole decimals, and a save's
// reply reaches the page once.
#include "ClusterBuilder.h"
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/chatpage/OutsidePageActions.h>
#include <KivChat/common/GroupChatPageIndex.h>
#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChat/mainwindow/GroupHomepage.h>
#include <KivChat/mainwindow/GroupTeachPlan.h>
#include <KivChat/mainwindow/TeachPlanOperateManager.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCourse/LMSCourseWidget.h>
#include <KivCourse/LMSWebWidget.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivUtils/KivHttpResponseParser.h>
#include <KivUtils/KivSettings.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

using namespace KivEngine;

namespace {

const ClusterID Course(801, ClusterType::Course);
constexpr quint64 School = 31;

// The switch as the rules read it: the class's "features" decide with any value, 0 alone
// turning the tab off; else the school's, 1 alone turning it on.
bool homepageExpected(qint64 background, const QString &cluster, const QString &brief)
{
    if (background == 1)
        return true;
    int value = 0;
    if (GroupHomepage::featureSwitch(cluster, &value))
        return value != 0;
    return GroupHomepage::featureSwitch(brief, &value) && value == 1;
}

bool namesTheCourse(const QString &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8());
    const QJsonValue id = document.object().value(QStringLiteral("courseId"));
    // A decimal text, as the service may quote numbers, or the number itself.
    bool ok = false;
    if (id.isString())
        return id.toString().toULongLong(&ok) == 801 && ok;
    return id.isDouble() && id.toDouble() == 801.0;
}

bool isDecimal(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return true;
}

void checkAddressName(const QString &address, const char *key, const QString &name)
{
    KIV_FUZZ_CHECK(QUrl(address).fragment().isEmpty());
    const QUrlQuery query{QUrl(address)};
    KIV_FUZZ_CHECK(query.queryItemValue(QLatin1String(key), QUrl::FullyDecoded) == name);
    KIV_FUZZ_CHECK(query.queryItemValue(QStringLiteral("courseId")) == QLatin1String("801"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"features", "brief", "name", "callback", "card", "edit"});
    const FuzzInput::Section &features = input.section("features");
    const qint64 background = features.number("background", 0);
    KivSettings::instance()->setBackgroundConfig(GroupHomepage::FeatureKey, background);
    SchoolInfo school;
    school.schoolId = School;
    school.brief = input.section("brief").text();
    CourseEngine::instance()->setSchoolInfo(school);
    const QString name = input.section("name").present ? input.section("name").text() : QStringLiteral("Class 8A");
    ClusterInfo info = ClusterBuilder(Course)
                           .named(name)
                           .school(School)
                           .owner(FuzzHost::Teacher)
                           .settings()
                           .member(FuzzHost::Me, ClusterMemberInfo::Teacher)
                           .member(FuzzHost::Teacher, ClusterMemberInfo::Teacher);
    info.avatarURL = features.text();
    info.teachPlanViewers = {FuzzHost::Me};
    ContactsEngine::instance()->addCluster(info);
    ChatEngine::instance()->addSession(Session(Course));

    {
        GroupChatWidget page;
        page.resize(900, 700);
        page.chatWith(Course, false, false);
        for (int turn = 0; turn < 4; ++turn)
            FuzzHost::settle();
        const auto *homepage = page.findChild<QAbstractButton *>(QStringLiteral("btnHomepage"));
        KIV_FUZZ_CHECK(homepage->isVisibleTo(&page) == homepageExpected(background, info.avatarURL, school.brief));

        page.setActiveItem(int(GroupChatPageIndex::TeachingPlan), true, false);
        LMSWebWidget *plan = nullptr;
        for (LMSCourseWidget *course : page.findChildren<LMSCourseWidget *>()) {
            if (!course->isLmsCourse())
                plan = course->getLMSWebWidget();
        }
        KIV_FUZZ_CHECK(plan);
        const FuzzInput::Section &callback = input.section("callback");
        if (callback.present) {
            const bool import = callback.number("import", 1) == 1;
            const int before = plan->loads().size();
            auto *bus = ImSignalObject::instance();
            emit bus->signalWebCallback(import ? GroupTeachPlan::ImportWindow : QStringLiteral("TeachPlanExportToQuorvelin"),
                                        callback.text());
            KIV_FUZZ_CHECK(plan->loads().size() - before == ((import && namesTheCourse(callback.text())) ? 1 : 0));
        }
    }

    // What UTF-8 cannot carry (a lone surrogate) does not come back as it went.
    if (QString::fromUtf8(name.toUtf8()) == name) {
        const QString exported = TeachPlanOperateManager::exportAddress(Course.id(), name);
        checkAddressName(exported, "className", name);
        checkAddressName(TeachPlanOperateManager::importAddress(Course.id(), School, name), "courseName", name);
        const QJsonObject options = QJsonDocument::fromJson(
                                        QJsonDocument(TeachPlanOperateManager::exportOptions(exported)).toJson())
                                        .object();
        KIV_FUZZ_CHECK(options.value(QStringLiteral("url")).toString() == exported);
    }

    const FuzzInput::Section &card = input.section("card");
    if (card.present) {
        auto message = std::make_shared<ChatMsg>();
        message->setContent(card.text());
        const QMap<QString, QVariant> fields = OutsidePageActions::accessFields(message);
        KIV_FUZZ_CHECK(fields.size() == 3);
        KIV_FUZZ_CHECK(isDecimal(fields.value(QStringLiteral("course_id")).toString()));
        KIV_FUZZ_CHECK(isDecimal(fields.value(QStringLiteral("sid")).toString()));
    }

    const FuzzInput::Section &edit = input.section("edit");
    if (edit.present) {
        const int status = int(edit.number("status", 0));
        const HandlerParam reply = HandlerParam::create(status, QString(), edit.body, QUrl());
        int calls = 0;
        KivHttpResponseParser::commonParseDataObjectAndErrors(
            reply,
            [&calls, &reply](const QJsonObject &, int networkError, int errorNo, const QString &) {
                ++calls;
                KIV_FUZZ_CHECK(networkError == reply->networkError() && errorNo == reply->pareseErrorNo());
            },
            false);
        KIV_FUZZ_CHECK(calls == 1);
    }
    FuzzHost::finishInput();
    return 0;
}
