// The class head-image picker: the host's preset groups laid out, one image chosen across
// them, the OK button, and the wait for the presets.
#include "EngineFixture.h"

#include <KivChat/web/ClusterGroupImageSelectItem.h>
#include <KivChat/web/ClusterGroupImageSelectWidget.h>
#include <KivCourseEngine/CourseHeadManager.h>

#include <QFontMetrics>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The key doubles as the file name in the address: "Nature-4" gives an address ending in
// "Nature-4.jpg", the pair that oneSelectionAcrossGroups reads back as first and second text. The
// picture is 236 x 132, twice the 118 x 66 of a thumbnail.
CourseHeadManager::ImageInfo image(const QString &key, bool flag = true)
{
    QImage picture(236, 132, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    return CourseHeadManager::ImageInfo{flag, picture, key, QStringLiteral("https://img.example/%1.jpg").arg(key)};
}

// The flag marks the group itself, imagesFlag the images in it, so a test can withhold one without
// the other. Images are numbered from 0: a group "Nature" of 2 holds "Nature-0" and "Nature-1".
CourseHeadManager::CourseHeadInfo group(const QString &name, int count, bool flag = true, bool imagesFlag = true)
{
    CourseHeadManager::CourseHeadInfo info{flag, name, {}};
    for (int i = 0; i < count; ++i)
        info.images << image(QStringLiteral("%1-%2").arg(name).arg(i), imagesFlag);
    return info;
}

// Measures the name line from the widget's own font at 12 pixels, so the expected heights follow
// the font of the machine. The size is set on a copy; the widget keeps its font.
int lineHeight(const QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(12);
    return QFontMetrics(font).height();
}

void press(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

// Tests of the picker store the presets first and build it second, because it asks for them while
// it is constructed. The answer arrives on a later turn of the event loop, so they wait for the
// picker to become enabled before they look at its groups.
class TestClusterImagePicker : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void waitsForThePresets();
    void keepsOnlyFlaggedRecords();
    void groupHeights_data();
    void groupHeights();
    void fiveImagesMakeTwoRows();
    void oneSelectionAcrossGroups();
    void aFailedAnswerLeavesTheListEmpty();
};

void TestClusterImagePicker::init()
{
    EngineFixture::reset();
}

void TestClusterImagePicker::waitsForThePresets()
{
    CourseHeadManager::instance()->setDataInfoList({group(QStringLiteral("Nature"), 2)});
    ClusterGroupImageSelectWidget picker;
    QCOMPARE(picker.size(), QSize(544, 418));
    QCOMPARE(CourseHeadManager::instance()->recorder().count(QStringLiteral("request")), 1);
    // The event loop has not run since the request, so the picker is still disabled and empty;
    // QTRY_VERIFY below runs it until the answer is in.
    QVERIFY(!picker.isEnabled());
    QVERIFY(picker.groupItems().isEmpty());
    QTRY_VERIFY(picker.isEnabled());
    QCOMPARE(picker.groupItems().size(), 1);
    // A child of a disabled widget reports itself disabled too, so this tells something about the
    // OK button only now that the picker is enabled.
    QVERIFY(!picker.okButton()->isEnabled());
}

void TestClusterImagePicker::keepsOnlyFlaggedRecords()
{
    CourseHeadManager::instance()->setDataInfoList({group(QStringLiteral("Hidden"), 3, false),
                                                    group(QStringLiteral("Unflagged"), 3, true, false),
                                                    group(QStringLiteral("Nature"), 2)});
    ClusterGroupImageSelectWidget picker;
    QTRY_VERIFY(picker.isEnabled());
    const QList<ClusterGroupImageSelectItem *> items = picker.groupItems();
    QCOMPARE(items.size(), 2);
    // A group whose images all lack the flag stays, with its name and no thumbnails.
    QCOMPARE(items.at(0)->groupName(), QStringLiteral("Unflagged"));
    QVERIFY(items.at(0)->images().isEmpty());
    QCOMPARE(items.at(0)->height(), lineHeight(items.at(0)));
    QCOMPARE(items.at(1)->images().size(), 2);
    // The index counts the groups kept, not those received: Nature came third but is item 1.
    QCOMPARE(items.at(1)->groupIndex(), 1);
}

void TestClusterImagePicker::groupHeights_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("rows");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("four") << 4 << 1;
    // Four thumbnails fill a row, so the fifth opens the second row and the ninth the third.
    QTest::newRow("five") << 5 << 2;
    QTest::newRow("nine") << 9 << 3;
}

void TestClusterImagePicker::groupHeights()
{
    QFETCH(int, count);
    QFETCH(int, rows);
    ClusterGroupImageSelectItem item;
    QList<ClusterGroupImageInfo> images;
    for (int i = 0; i < count; ++i)
        images << ClusterGroupImageInfo{QImage(), QString(), QString()};
    item.setImages(images);
    // Rows of 66 with 8 between them, plus the name line and another 8. Five images give 132 + 8 +
    // 8 = 148 plus the line; none gives 0 - 8 + 8, which leaves the line alone.
    QCOMPARE(item.heightForImages(), rows * 66 + (rows - 1) * 8 + lineHeight(&item) + 8);
}

void TestClusterImagePicker::fiveImagesMakeTwoRows()
{
    ClusterGroupImageSelectItem item;
    QList<ClusterGroupImageInfo> images;
    for (int i = 0; i < 5; ++i)
        images << ClusterGroupImageInfo{QImage(), QString(), QString()};
    item.setImages(images);
    const int f = lineHeight(&item);
    QCOMPARE(item.heightForImages(), 2 * 66 + 8 + f + 8);
    // Index 4 is the first of the second row: back at x 24, and 66 + 8 = 74 lower. Index 3 ends
    // the first row, three steps of 118 + 8 = 126 to the right.
    QCOMPARE(item.thumbnailRect(4), QRect(24, f + 2 + 74, 118, 66));
    QCOMPARE(item.thumbnailRect(3), QRect(24 + 3 * 126, f + 2, 118, 66));
}

void TestClusterImagePicker::oneSelectionAcrossGroups()
{
    CourseHeadManager::instance()->setDataInfoList({group(QStringLiteral("Nature"), 5), group(QStringLiteral("Space"), 2)});
    ClusterGroupImageSelectWidget picker;
    QTRY_VERIFY(picker.isEnabled());
    picker.show();
    ClusterGroupImageInfo chosen;
    QVERIFY(!picker.getSelectedImage(chosen));
    QVERIFY(chosen.firstText.isEmpty());

    ClusterGroupImageSelectItem *nature = picker.groupItems().at(0);
    ClusterGroupImageSelectItem *space = picker.groupItems().at(1);
    // A press between thumbnails chooses nothing.
    press(nature, QPoint(5, 5));
    // The point's x of 5 lies left of the first column, which starts at 24.
    QVERIFY(!picker.okButton()->isEnabled());
    QCOMPARE(nature->selectedIndex(), -1);

    press(nature, nature->thumbnailRect(4).center());
    QCOMPARE(nature->selectedIndex(), 4);
    QVERIFY(picker.okButton()->isEnabled());
    QVERIFY(picker.getSelectedImage(chosen));
    QCOMPARE(chosen.firstText, QStringLiteral("Nature-4"));
    QCOMPARE(chosen.secondText, QStringLiteral("https://img.example/Nature-4.jpg"));

    press(space, space->thumbnailRect(1).center());
    // Choosing in one group clears the other, so at most one thumbnail is chosen in the whole
    // picker, and OK stays enabled through the change.
    QCOMPARE(nature->selectedIndex(), -1);
    QCOMPARE(space->selectedIndex(), 1);
    QVERIFY(picker.okButton()->isEnabled());
    QVERIFY(picker.getSelectedImage(chosen));
    QCOMPARE(chosen.firstText, QStringLiteral("Space-1"));

    QSignalSpy ok(&picker, &ClusterGroupImageSelectWidget::clickedOKButton);
    QSignalSpy cancel(&picker, &ClusterGroupImageSelectWidget::clickedCancelButton);
    picker.okButton()->click();
    // The cancel button is found by its object name; if that name changes, findChild returns null
    // and this call has no button to click.
    picker.findChild<QPushButton *>(QStringLiteral("IM_WhiteBgBlackText_Button"))->click();
    QCOMPARE(ok.count(), 1);
    QCOMPARE(cancel.count(), 1);
}

void TestClusterImagePicker::aFailedAnswerLeavesTheListEmpty()
{
    CourseHeadManager::instance()->setDataInfoList({group(QStringLiteral("Nature"), 2)}, true);
    ClusterGroupImageSelectWidget picker;
    // A failed answer ends the wait as well: the picker becomes enabled, only without groups,
    // though a group was stored.
    QTRY_VERIFY(picker.isEnabled());
    QVERIFY(picker.groupItems().isEmpty());
    QVERIFY(!picker.okButton()->isEnabled());
    ClusterGroupImageInfo chosen;
    QVERIFY(!picker.getSelectedImage(chosen));
}

QTEST_MAIN(TestClusterImagePicker)
#include "tst_clusterimagepicker.moc"
