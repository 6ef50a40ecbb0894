// The class head image and the homepage tab of a group page: the panel's picture and colour,
// a teacher's choice of a preset saved on the service, whether the class has the homepage tab
// (the background switch, the class's features, the school's), its dot and the rights
// guidance shown once the service gives the course's collection.
#include "EngineFixture.h"
#include "GroupPageFixture.h"
#include "MessageModelFixture.h"
#include "ModalAnswerer.h"

#include <KivChat/common/GroupChatPageIndex.h>
#include <KivChat/mainwindow/GroupHomepage.h>
#include <KivChat/mainwindow/NewFeatureRedDotLabel.h>
#include <KivChat/web/ClusterGroupImageSelectItem.h>
#include <KivChat/web/ClusterGroupImageSelectWidget.h>
#include <KivChat/web/ClusterGroupImageViewer.h>
#include <KivChat/web/ClusterHomepageWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/AvatarManager.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivCoreEngine/NewFeatureGuidanceManager.h>
#include <KivCourseEngine/CourseEngine.h>
#include <KivCourseEngine/CourseHeadManager.h>
#include <KivLoopbackHttp/LoopbackClassRoster.h>
#include <KivLoopbackHttp/LoopbackHttpServer.h>
#include <KivTransferEngine/WebProxyError.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivTrack.h>
#include <KivWidgets/KivBubbleTipContentWidget.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivPointHandleWidget.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace KivEngine;
using namespace GroupPageFixture;

namespace {

// The panel's fallback picture, loaded again by the tests to compare with what the panel shows.
const char *const DefaultImage = ":/chat/images/chat/CourseImageDef.jpg";

// A plain picture without alpha, so one pixel is enough to recognise it and a comparison is exact.
QImage filled(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The service's reply envelope with an empty data object. The tests use errno 1 for a request that
// succeeded and another number for a refusal; the error text is the same for both.
QJsonDocument reply(int errorNo)
{
    return QJsonDocument(
        QJsonObject{{"error_info", QJsonObject{{"errno", errorNo}, {"error", "x"}}}, {"data", QJsonObject()}});
}

// One group of three pictures, Nature-0 to Nature-2. Name and address share the index, so the
// saved value shows which one was picked.
CourseHeadManager::CourseHeadInfo presets()
{
    CourseHeadManager::CourseHeadInfo info{true, QStringLiteral("Nature"), {}};
    for (int i = 0; i < 3; ++i)
        info.images << CourseHeadManager::ImageInfo{true, filled(Qt::darkCyan), QStringLiteral("Nature-%1").arg(i),
                                                    QStringLiteral("https://img.example/Nature-%1.jpg").arg(i)};
    return info;
}

// The operation types in the order they were tracked, so a test can compare the whole sequence and
// notice an extra event.
QStringList operations()
{
    QStringList out;
    for (const TrackEvent &event : KivTrack::instance()->events(QStringLiteral("ClassManagement")))
        out << event.properties.value(QStringLiteral("operation_type")).toString();
    return out;
}

} // namespace

// Each row gets its own loopback server, with a roster answering on it as the service, and a page
// that talks to both through the engines. Class membership therefore has to agree in two places,
// the engine and the roster, which is what make() sees to.
class TestGroupHomepage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void headImage_data();
    void headImage();
    void headImageFollowsItsClassOnly();
    void cancelledPickerAsksNothing();
    void savedPreset_data();
    void savedPreset();
    void availability_data();
    void availability();
    void homepageDot_data();
    void homepageDot();
    void rightsGuidance_data();
    void rightsGuidance();
    void resizeMovesOnlyAShownGuidance();

private:
    void make(int role = ClusterMemberInfo::Teacher);
    ClusterGroupImageViewer *panel() const;
    QAbstractButton *homepageTab() const;
    NewFeatureRedDotLabel *dotOfHomepage() const;
    KivPointHandleWidget *guidance() const;

    // The order of these members matters: destruction runs from the last to the first, so the page
    // goes before the roster, and the roster before the server whose pointer it was given.
    // cleanup() keeps the same order.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<LoopbackClassRoster> m_roster;
    std::unique_ptr<GroupPage> m_page;
};

void TestGroupHomepage::init()
{
    MessageModelFixture::addSchool();
    m_server = std::make_unique<LoopbackHttpServer>();
    // If the server cannot listen, init() fails here and QtTest skips the test function instead of
    // letting it wait for replies that never come.
    QVERIFY(m_server->isListening());
    // The engine has to be pointed at this row's server before a page exists, because opening a
    // class may already send requests.
    CoreEngine::instance()->setBaseUrls(m_server->baseUrl().toString() + "/web", m_server->baseUrl().toString());
    m_roster = std::make_unique<LoopbackClassRoster>(m_server.get());
    m_roster->setSignedIn(EngineFixture::MyUid);
    // The collection request succeeds by default; rightsGuidance() replaces this reply for its
    // refused row.
    m_server->setReply(GroupHomepage::CollectionIdPath, reply(1));
}

// The page goes first, while the server it may still have requests with is alive. The background
// switch belongs to a singleton that outlives the row, so the 0 set by availability() is put back
// to 1; otherwise later tests would depend on class and school features.
void TestGroupHomepage::cleanup()
{
    m_page.reset();
    KivSettings::instance()->setBackgroundConfig(GroupHomepage::FeatureKey, 1);
    m_roster.reset();
    m_server.reset();
}

// Enters the class in the engine and in the roster with the same role for the user, then opens it.
// The roster part is what lets the service accept or refuse an edit, and it has to be ready before
// the page sends its first request.
void TestGroupHomepage::make(int role)
{
    addClass(Class, role);
    m_roster->addClass(Class.id(), Teacher);
    m_roster->addMember(Class.id(), EngineFixture::MyUid, role);
    m_page = std::make_unique<GroupPage>();
    m_page->open(Class);
}

ClusterGroupImageViewer *TestGroupHomepage::panel() const
{
    return m_page->widget()->findChild<ClusterGroupImageViewer *>();
}

QAbstractButton *TestGroupHomepage::homepageTab() const
{
    return m_page->button("btnHomepage");
}

// Picks the dot whose direct parent is the page widget, which leaves out a dot sitting on one of
// the page's child widgets. Null if there is none.
NewFeatureRedDotLabel *TestGroupHomepage::dotOfHomepage() const
{
    for (NewFeatureRedDotLabel *dot : m_page->widget()->findChildren<NewFeatureRedDotLabel *>()) {
        if (dot->parentWidget() == m_page->widget())
            return dot;
    }
    return nullptr;
}

// Null while no guidance is shown, since qobject_cast passes a null pointer through; the tests use
// that to tell shown from not shown.
KivPointHandleWidget *TestGroupHomepage::guidance() const
{
    return qobject_cast<KivPointHandleWidget *>(m_page->widget()->homepageRightsGuidance());
}

void TestGroupHomepage::headImage_data()
{
    QTest::addColumn<bool>("cached");
    QTest::addColumn<QImage>("head");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<bool>("shownAsIs");
    QTest::newRow("none: the default, white") << false << QImage() << QString() << false;
    // A colour stored with a null picture still counts: the panel shows the default picture, but
    // its text takes #112233.
    QTest::newRow("a null picture: the default") << true << QImage() << "#112233" << false;
    QTest::newRow("a picture with its colour") << true << filled(Qt::red) << "#334455" << true;
    QTest::newRow("a picture without colour: white") << true << filled(Qt::blue) << QString() << true;
}

// Picture and colour fall back separately, the picture to the default image and the colour to
// white. The cache is filled before make(), so the panel has to read it on opening, without a
// change signal.
void TestGroupHomepage::headImage()
{
    QFETCH(bool, cached);
    QFETCH(QImage, head);
    QFETCH(QString, colour);
    QFETCH(bool, shownAsIs);
    if (cached)
        AvatarManager::instance()->setHeadAvatar(Class, head, colour);
    make();
    const QImage expected = shownAsIs ? head : QImage(QString::fromLatin1(DefaultImage));
    // Both sides are converted to one format because QImage comparison also depends on it, and a
    // loaded JPEG need not have the format of the generated picture.
    QCOMPARE(panel()->image().convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
    QCOMPARE(panel()->textColour(), colour.isEmpty() ? QColor(Qt::white) : QColor(colour));
}

// The first update is for course 999 and must leave the text white. The second is for the class
// shown, and picture and colour must both change on the open page.
void TestGroupHomepage::headImageFollowsItsClassOnly()
{
    make();
    AvatarManager::instance()->setHeadAvatar(ClusterID(999, ClusterType::Course), filled(Qt::green), "#000000");
    QCOMPARE(panel()->textColour(), QColor(Qt::white));
    AvatarManager::instance()->setHeadAvatar(Class, filled(Qt::green), "#010203");
    QCOMPARE(panel()->image().pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(panel()->textColour(), QColor("#010203"));
}

void TestGroupHomepage::cancelledPickerAsksNothing()
{
    make();
    ModalAnswerer answers;
    QString title;
    // The answer runs while the dialog is open. The title is taken only if the dialog frames the
    // image picker, so it stays empty, and the comparison below fails, if another dialog appears.
    answers.answerDialog([&title](QDialog *dialog) {
        auto *frame = qobject_cast<KivCustomNormalDialog *>(dialog);
        if (frame && qobject_cast<ClusterGroupImageSelectWidget *>(frame->centerWidget()))
            title = frame->titleText();
        return int(QDialog::Rejected);
    });
    m_page->widget()->onClickedChangedImageButton();
    MessageModelFixture::settle();
    QCOMPARE(title, QStringLiteral("ID_ClusterImage_SelectTitle"));
    // The tracked texts say "class head image - edit" and "class head image - close": cancelling
    // is recorded as well, although nothing is sent to the service.
    QCOMPARE(operations(), (QStringList{QString::fromUtf8("班级头图-编辑"), QString::fromUtf8("班级头图-关闭")}));
    QCOMPARE(m_server->requestsTo(LoopbackClassRoster::EditPath).size(), 0);
}

void TestGroupHomepage::savedPreset_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a teacher's") << int(ClusterMemberInfo::Teacher) << true;
    // The service takes a class's head image from its teachers alone.
    QTest::newRow("a student's") << int(ClusterMemberInfo::Student) << false;
}

// Follows one choice from the picker to the service: the preset is clicked, the edit request
// checked, the tracked events compared. After that the rows part: an accepted edit reaches the
// panel through the avatar cache, a refused one brings up a warning and leaves the picture alone.
void TestGroupHomepage::savedPreset()
{
    QFETCH(int, role);
    QFETCH(bool, accepted);
    // The picker takes its groups from this manager, so they are set before the dialog is opened.
    CourseHeadManager::instance()->setDataInfoList({presets()});
    // The demo's and the service's part: a head image taken goes into the avatar cache.
    m_roster->setEditObserver([](quint64 courseId, int field, const QString &) {
        if (field == GroupHomepage::HeadImageField)
            AvatarManager::instance()->setHeadAvatar(ClusterID(courseId, ClusterType::Course), filled(Qt::red), "#102030");
    });
    make(role);
    ModalAnswerer answers;
    answers.answerDialog([](QDialog *dialog) {
        auto *frame = qobject_cast<KivCustomNormalDialog *>(dialog);
        auto *picker = frame ? qobject_cast<ClusterGroupImageSelectWidget *>(frame->centerWidget()) : nullptr;
        // The groups may appear after the dialog does. If they never come, the dialog is rejected,
        // so the test fails on the missing request instead of hanging in the modal loop.
        if (!picker || !QTest::qWaitFor([picker]() { return !picker->groupItems().isEmpty(); }))
            return int(QDialog::Rejected);
        ClusterGroupImageSelectItem *group = picker->groupItems().first();
        // Thumbnail 1 is the second of the three, Nature-1. Taking one that is not first shows
        // that the click, not a default selection, decides what is saved.
        QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, group->thumbnailRect(1).center());
        picker->okButton()->click();
        return dialog->result();
    });
    m_page->widget()->onClickedChangedImageButton();
    // Exactly one edit request is expected, and it goes out asynchronously, so the count is polled
    // before the request is read.
    QTRY_COMPARE(m_server->requestsTo(LoopbackClassRoster::EditPath).size(), 1);
    const LoopbackHttpRequest request = m_server->requestsTo(LoopbackClassRoster::EditPath).first();
    QCOMPARE(request.form.value("field"), QStringLiteral("12"));
    QCOMPARE(request.form.value("sid"), QString::number(School));
    QCOMPARE(request.form.value("course_id"), QString::number(Class.id()));
    // The value field is itself JSON text, an array of the preset's name followed by its address.
    QCOMPARE(QJsonDocument::fromJson(request.form.value("value").toUtf8()).array(),
             (QJsonArray{"Nature-1", "https://img.example/Nature-1.jpg"}));
    const QList<TrackEvent> events = KivTrack::instance()->events(QStringLiteral("ClassManagement"));
    // A save is tracked in place of the close event that a cancelled picker leaves.
    QCOMPARE(operations(), (QStringList{QString::fromUtf8("班级头图-编辑"), QString::fromUtf8("班级头图-保存")}));
    QCOMPARE(events.last().properties.value("image_type").toString(), QString::fromUtf8("推荐图片"));
    QCOMPARE(events.last().properties.value("image_details").toString(),
             QStringLiteral("https://img.example/Nature-1.jpg"));
    if (accepted) {
        // The panel changes when the cache has the new image, not before.
        QTRY_COMPARE(panel()->image().pixelColor(0, 0), QColor(Qt::red));
        // Waiting until things settle gives a wrongly raised warning time to appear; the picker
        // must remain the one dialog asked.
        MessageModelFixture::settle();
        QCOMPARE(answers.asked(KivModal::Kind::Dialog).size(), 1);
        return;
    }
    // The refusal arrives with the reply, so the second dialog is waited for. Its text must be the
    // one the error table gives for NotTeacher, with a single choice to dismiss it.
    QTRY_COMPARE(answers.asked(KivModal::Kind::Dialog).size(), 2);
    const KivModal::Asked warning = answers.asked(KivModal::Kind::Dialog).last();
    QCOMPARE(warning.text, WebProxyError::convertEditCourseError(0, LoopbackClassRoster::NotTeacher));
    QCOMPARE(warning.choices.size(), 1);
    QCOMPARE(panel()->image().convertToFormat(QImage::Format_RGB32),
             QImage(QString::fromLatin1(DefaultImage)).convertToFormat(QImage::Format_RGB32));
}

// The rows go through the decision in order. Background 1 settles it. Otherwise the class's own
// switch decides, where 0 hides the tab and 1 or 2 shows it. If that text is empty, unparsable or
// lacks the switch, the school decides, and there 1 alone shows the tab.
void TestGroupHomepage::availability_data()
{
    QTest::addColumn<int>("background");
    QTest::addColumn<QString>("clusterText");
    QTest::addColumn<QString>("schoolBrief");
    QTest::addColumn<bool>("shown");
    const QString off = R"({"features":{"Collabspace":0}})";
    const QString on = R"({"features":{"Collabspace":1}})";
    const QString two = R"({"features":{"Collabspace":2}})";
    QTest::newRow("background on: no feature read") << 1 << off << off << true;
    QTest::newRow("class 0") << 0 << off << on << false;
    QTest::newRow("class 2") << 0 << two << off << true;
    QTest::newRow("class 1") << 0 << on << off << true;
    QTest::newRow("class unparsable, school 1") << 0 << "{features" << on << true;
    QTest::newRow("class without the switch, school 1") << 0 << R"({"features":{}})" << on << true;
    QTest::newRow("school 0") << 0 << QString() << off << false;
    QTest::newRow("school 1") << 0 << QString() << on << true;
    // The value 2 means shown for a class but not for a school, so the two levels cannot share one
    // test for "not zero".
    QTest::newRow("school 2") << 0 << QString() << two << false;
    QTest::newRow("school unparsable") << 0 << QString() << "[1," << false;
    QTest::newRow("school without features") << 0 << QString() << "{}" << false;
    QTest::newRow("school not an object") << 0 << QString() << "[1]" << false;
}

void TestGroupHomepage::availability()
{
    QFETCH(int, background);
    QFETCH(QString, clusterText);
    QFETCH(QString, schoolBrief);
    QFETCH(bool, shown);
    KivSettings::instance()->setBackgroundConfig(GroupHomepage::FeatureKey, background);
    SchoolInfo school;
    school.schoolId = School;
    school.name = QStringLiteral("School 31");
    school.brief = schoolBrief;
    CourseEngine::instance()->setSchoolInfo(school);
    // make() is not used here, because the class's feature text has to be in the record before the
    // page opens.
    addClass(Class, ClusterMemberInfo::Teacher);
    ClusterInfo info = *ContactsEngine::instance()->clusterInfo(Class, false);
    // The feature JSON of a class travels in avatarURL, while that of a school is in brief.
    info.avatarURL = clusterText;
    ContactsEngine::instance()->updateCluster(info);
    m_page = std::make_unique<GroupPage>();
    m_page->open(Class);
    MessageModelFixture::settle();
    QCOMPARE(homepageTab()->isVisibleTo(m_page->widget()), shown);
    // A hidden tab must not leave its dot behind on the page.
    if (!shown)
        QVERIFY(dotOfHomepage()->isHidden());
}

// The rows leave the exact limit open: 100 ms still counts as just created, 5 s no longer does.
void TestGroupHomepage::homepageDot_data()
{
    QTest::addColumn<qint64>("createdAgoMs");
    QTest::addColumn<bool>("dot");
    QTest::newRow("created now") << qint64(0) << false;
    QTest::newRow("created 100 ms ago") << qint64(100) << false;
    QTest::newRow("created 5 s ago") << qint64(5000) << true;
    // A creation time after now counts as old.
    QTest::newRow("created in the future") << qint64(-60000) << true;
}

// The dot is shown on opening, then updateHomepageRedDot() has to judge again by the recorded
// creation. Recording another class afterwards must bring back a dot that was hidden, so the class
// id counts as well as the time.
void TestGroupHomepage::homepageDot()
{
    QFETCH(qint64, createdAgoMs);
    QFETCH(bool, dot);
    NewFeatureGuidanceManager::instance()->setShowNewFeatureGuidance(GroupChatWidget::HomepageGuidance);
    make();
    QVERIFY(!dotOfHomepage()->isHidden());
    // The subtraction is done in signed milliseconds before the cast. An age of -60000 therefore
    // gives a time one minute ahead, not a huge unsigned number.
    ImSignalObject::instance()->setCreatedCourseInfo(quint64(QDateTime::currentMSecsSinceEpoch() - createdAgoMs),
                                                     Class);
    m_page->widget()->updateHomepageRedDot();
    QCOMPARE(!dotOfHomepage()->isHidden(), dot);
    // Another class created just now leaves this one's dot.
    ImSignalObject::instance()->setCreatedCourseInfo(quint64(QDateTime::currentMSecsSinceEpoch()), Club);
    m_page->widget()->updateHomepageRedDot();
    QVERIFY(!dotOfHomepage()->isHidden());
}

void TestGroupHomepage::rightsGuidance_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("errorNo");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a teacher, collection given") << int(ClusterMemberInfo::Teacher) << 1 << true;
    QTest::newRow("a teacher, refused") << int(ClusterMemberInfo::Teacher) << 141406006 << false;
    QTest::newRow("a student") << int(ClusterMemberInfo::Student) << 1 << false;
}

// Three things have to come together: the user is a teacher, the guidance is pending, and the
// service gives the collection. The reply is set before the tab is clicked, since the click leads
// to the request.
void TestGroupHomepage::rightsGuidance()
{
    QFETCH(int, role);
    QFETCH(int, errorNo);
    QFETCH(bool, shown);
    m_server->setReply(GroupHomepage::CollectionIdPath, reply(errorNo));
    auto *guidances = NewFeatureGuidanceManager::instance();
    guidances->setShowNewFeatureGuidance(GroupChatWidget::HomepageRightsGuidance);
    make(role);
    homepageTab()->click();
    if (role == int(ClusterMemberInfo::Teacher))
        QTRY_COMPARE(m_server->requestsTo(GroupHomepage::CollectionIdPath).size(), 1);
    MessageModelFixture::settle();
    // When nothing is shown the guidance must stay pending, so that it can still appear on a later
    // visit.
    if (!shown) {
        QVERIFY(!guidance());
        QVERIFY(guidances->isShowNewFeatureGuidance(GroupChatWidget::HomepageRightsGuidance));
        return;
    }
    const LoopbackHttpRequest request = m_server->requestsTo(GroupHomepage::CollectionIdPath).first();
    QCOMPARE(request.form.value("course_id"), QString::number(Class.id()));
    QCOMPARE(request.form.value("sid"), QString::number(School));
    KivPointHandleWidget *frame = guidance();
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    auto *homepage = m_page->widget()->findChild<ClusterHomepageWidget *>();
    QCOMPARE(frame->parentWidget(), homepage);
    // The box is placed from the homepage's right edge. For a homepage 1000 wide, right() is 999,
    // so the box starts at x 761.
    QCOMPARE(frame->boxPos(), QPoint(homepage->rect().right() - 238, 5));
    QCOMPARE(frame->arrowColour(), QColor("#4EE06E"));
    auto *bubble = qobject_cast<KivBubbleTipContentWidget *>(frame->centreWidget());
    QVERIFY(bubble);
    QCOMPARE(bubble->title(), QStringLiteral("ID_CLUSTER_HOMEPAGE_RIGHTS_GUIDANCE_TITLE"));
    // The head image's own tip must not be open at the same time as this guidance.
    QVERIFY(!panel()->tipBubble() || !panel()->tipBubble()->isVisible());
    bubble->okButton()->click();
    // The frame goes away after the click rather than during it, so its absence is polled.
    // Confirming also uses up the guidance, unlike the refused and student rows above.
    QTRY_VERIFY(!guidance());
    QVERIFY(!guidances->isShowNewFeatureGuidance(GroupChatWidget::HomepageRightsGuidance));
}

// The guidance is pending throughout, yet neither switching to the tab by setActiveItem() with
// these arguments nor a resize may bring it up. Once it is shown, a resize has to move it along.
void TestGroupHomepage::resizeMovesOnlyAShownGuidance()
{
    NewFeatureGuidanceManager::instance()->setShowNewFeatureGuidance(GroupChatWidget::HomepageRightsGuidance);
    make();
    m_page->widget()->setActiveItem(int(GroupChatPageIndex::Homepage), true, false);
    m_page->widget()->resize(1000, 700);
    MessageModelFixture::settle();
    QVERIFY(!guidance());
    m_page->widget()->showHomepageRightsGuidance(false);
    QVERIFY(guidance());
    auto *homepage = m_page->widget()->findChild<ClusterHomepageWidget *>();
    m_page->widget()->resize(1200, 700);
    MessageModelFixture::settle();
    // The expected place is worked out from the homepage's size after the second resize, so a box
    // left where it was first put fails here.
    QCOMPARE(guidance()->boxPos(), QPoint(homepage->rect().right() - 238, 5));
}

// The moc output included below belongs to the Q_OBJECT class defined in this source file and is
// needed for linking.
QTEST_MAIN(TestGroupHomepage)
#include "tst_grouphomepage.moc"
