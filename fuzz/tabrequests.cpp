// What web pages and the host hand a group page to switch its tabs: a tab request by name
// ("@tab", its body the name) with the two values the page wants back ("@callback", "@value"),
// the host's course-to-school map ("@school", the value stored for a course the contacts
// engine does not know) and a tab request by number ("@item n=<number> force=0|1"). Every
// script a view runs is the page's callback with exactly two string literals, the values as
// they came, or the fixed create-activity call.
#include "ClusterBuilder.h"
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/mainwindow/GroupChatWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCourse/LMSWebWidget.h>
#include <KivUtils/StateStore.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

using namespace KivEngine;

namespace {

const ClusterID Known(5, ClusterType::Course);
const ClusterID Unknown(6, ClusterType::Course);
const QString Prefix = QStringLiteral("window.kivClientAPI.callback(");

void checkScripts(const GroupChatWidget &page, const QString &callback, const QString &value)
{
    for (const LMSWebWidget *view : page.findChildren<LMSWebWidget *>()) {
        for (const QString &script : view->scripts()) {
            if (script == QLatin1String("window.kivClientAPI.callback('createActivity', '')"))
                continue;
            KIV_FUZZ_CHECK(script.startsWith(Prefix) && script.endsWith(QLatin1Char(')')));
            const QString arguments = script.mid(Prefix.size()).chopped(1);
            KIV_FUZZ_CHECK(!arguments.contains(QChar(0x2028)) && !arguments.contains(QChar(0x2029)));
            const QJsonDocument parsed = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(arguments).toUtf8());
            KIV_FUZZ_CHECK(parsed.isArray() && parsed.array().size() == 2);
            KIV_FUZZ_CHECK(parsed.array().at(0).toString() == callback && parsed.array().at(1).toString() == value);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"tab", "callback", "value", "school", "item"});
    auto *contacts = ContactsEngine::instance();
    contacts->addCluster(ClusterBuilder(Known).named(QStringLiteral("Class 5")).school(7).member(FuzzHost::Me));
    ChatEngine::instance()->addSession(Session(Known));
    ChatEngine::instance()->addSession(Session(Unknown));

    const FuzzInput::Section &school = input.section("school");
    if (school.present)
        StateStore::instance()->setCourseSchoolId(QString::number(Unknown.id()), school.text());
    {
        GroupChatWidget page;
        page.resize(900, 700);
        page.chatWith(school.present ? Unknown : Known, false, false);
        QCoreApplication::processEvents();

        const FuzzInput::Section &tab = input.section("tab");
        const QString name = tab.present ? tab.text() : input.unnamed().text();
        const QString callback = input.section("callback").text();
        const QString value = input.section("value").text();
        // The name without the end of its line.
        StateStore::instance()->requestNativeTab(name.trimmed(), callback, value);
        QCoreApplication::processEvents();
        const FuzzInput::Section &item = input.section("item");
        if (item.present) {
            auto *bus = ImSignalObject::instance();
            emit bus->chatWithAndActive(school.present ? Unknown : Known, int(item.number("n", 4)),
                                        item.number("force", 0) != 0);
        }
        if (input.section("value").fields.contains("activity"))
            StateStore::instance()->requestCreateActivity();
        for (int turn = 0; turn < 3; ++turn)
            QCoreApplication::processEvents();
        checkScripts(page, callback, value);
        // A page reloaded by hand keeps to what it was given.
        page.onReloadBtnClick();
        QCoreApplication::processEvents();
        checkScripts(page, callback, value);
    }
    FuzzHost::finishInput();
    return 0;
}
