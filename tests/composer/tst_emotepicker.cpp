/*
 * Drives the emoji and sticker panel with clicks, wheel turns and window events, and checks its
 * signals, sizes and shown page. A sticker page test first has serve put packages in the store,
 * with their files in m_folder, and then calls openPicker, which builds the panel, lets it load
 * and shows it; the order matters, because the panel reads the store while it opens. Page 0 is the
 * emoji grid and page n the nth package, which is why pages and tabs number packages + 1. The
 * interface language is a shared setting, so it is put back to English around each test.
 */
#include "ComposerFixture.h"
#include "EngineFixture.h"
#include "EnglishTexts.h"
#include "StickerPackages.h"

#include <KivChat/composer/BtnQScrollArea.h>
#include <KivChat/composer/EmojiItem.h>
#include <KivChat/composer/EmojiWidget.h>
#include <KivChat/composer/EmoteWidget.h>
#include <KivChat/composer/EmotionItemWidget.h>
#include <KivChat/composer/EmotionNavigationWidget.h>
#include <KivChat/composer/EmotionWidget.h>
#include <KivUtils/KivSettings.h>
#include <KivWidgets/EmotionManager.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace StickerPackages;

namespace {

// A picker made as the composer makes it, its packages loaded on the next turn.
std::unique_ptr<EmoteWidget> openPicker()
{
    auto picker = std::make_unique<EmoteWidget>();
    // Without this turn a test would count pages and tabs before the packages have been loaded.
    ComposerFixture::settle();
    picker->showAt(QPoint(100, 100));
    return picker;
}

// visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
// grid. The cell has to be in view, or its centre lies outside the viewport.
void clickCell(EmojiWidget *grid, int row, int column)
{
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
}

// The user chooses the tab of a page of the picker.
void chooseTab(EmoteWidget *picker, int index)
{
    // A button's id is the index of its page. The index must exist: button() returns null for an
    // unknown id.
    picker->navigation()->buttonGroup()->button(index)->click();
}

// Null for index 0, where the emoji grid sits, and for an index past the last page.
EmotionWidget *page(EmoteWidget *picker, int index)
{
    return qobject_cast<EmotionWidget *>(picker->pages()->widget(index));
}

// Mouse and hover events go to this label inside the cell, and the tooltip is read from it too, so
// tests address the label and not the cell.
QLabel *cellLabel(EmotionItemWidget *cell)
{
    return cell->findChild<QLabel *>();
}

} // namespace

// The emoji and sticker picker: its panel, the emoji grid, the tab bar and the sticker pages.
class TestEmotePicker : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void panelIsItsShadowAroundTheContentWithTheArrowCentred();
    void emojiClickEmitsOnePathAndHidesThePanel();
    void emojiTooltipsFollowTheInterfaceLanguage_data();
    void emojiTooltipsFollowTheInterfaceLanguage();
    void tabsComeInGroupsOfFive_data();
    void tabsComeInGroupsOfFive();
    void arrowsFollowTheScrollToBothEnds();
    void wheelNotchScrollsTheTabsSideways();
    void tabShowsItsPackagesPage();
    void stickerPageFillsRowsOfSix_data();
    void stickerPageFillsRowsOfSix();
    void stickerClickEmitsItAndHidesThePanel();
    void stickerTooltipFollowsTheInterfaceLanguage_data();
    void stickerTooltipFollowsTheInterfaceLanguage();
    void stickerAnimatesOnlyUnderTheMouse();
    void stickerWhoseAnimationEndsAtOnceDoesNotRestartItself_data();
    void stickerWhoseAnimationEndsAtOnceDoesNotRestartItself();
    void reloadReplacesThePagesAndTabs();
    void deactivatedPanelHides();

private:
    // One folder for the whole run, deleted with the test object. Files of earlier tests and data
    // rows stay in it until then.
    QTemporaryDir m_folder;
};

void TestEmotePicker::initTestCase()
{
    QVERIFY(EnglishTexts::install(QCoreApplication::instance()));
    // A failure in initTestCase keeps QtTest from running any of the tests, so none of them checks
    // the folder again.
    QVERIFY(m_folder.isValid());
}

void TestEmotePicker::init()
{
    EngineFixture::reset();
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English));
}

void TestEmotePicker::cleanup()
{
    // QtTest calls this even after a failed check, so a row that set Chinese or French cannot
    // leave it behind.
    KivSettings::instance()->setUiLocaleLang(QLocale(QLocale::English));
}

void TestEmotePicker::panelIsItsShadowAroundTheContentWithTheArrowCentred()
{
    auto picker = openPicker();
    // The content plus its shadow margins: 20 + 430 + 20 = 470 wide and 16 + 385 + 24 = 425 high.
    QCOMPARE(picker->size(), QSize(470, 425));
    QVERIFY(picker->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(picker->windowFlags().testFlag(Qt::FramelessWindowHint));
    // The pages and the bar fill the content: 430 x 385 inside the shadow margins.
    const QRect content(picker->pages()->mapTo(picker.get(), QPoint(0, 0)), QSize(430, 385));
    QCOMPARE(content.topLeft(), QPoint(20, 16));
    // The bar ends where the content ends: 16 + 385 = 401. The arrow is drawn in the margin below
    // that edge.
    QCOMPARE(picker->navigation()->mapTo(picker.get(), QPoint(0, 0)).y() + picker->navigation()->height(), 401);
    // The arrow under the content, centred, in the bar's colour; beside it no arrow.
    const QImage shot = picker->grab().toImage();
    const QColor bar(QStringLiteral("#F0F1F2"));
    // Half of 470 is 235, the middle of the arrow. At the same height the points ten pixels to
    // either side must show another colour, so a bar that ran on across the margin would fail
    // here.
    QCOMPARE(shot.pixelColor(235, 402).rgb(), bar.rgb());
    QCOMPARE(shot.pixelColor(234, 405).rgb(), bar.rgb());
    QVERIFY(shot.pixelColor(245, 402).rgb() != bar.rgb());
    QVERIFY(shot.pixelColor(225, 402).rgb() != bar.rgb());
    // Left, top, right and bottom, the same margins that the sizes above add up to.
    QCOMPARE(picker->property("kivShadowMargins").toList(), (QVariantList{20, 16, 20, 24}));
}

void TestEmotePicker::emojiClickEmitsOnePathAndHidesThePanel()
{
    auto picker = openPicker();
    QSignalSpy chosen(picker.get(), &EmoteWidget::selectedEmoji);
    EmojiWidget *grid = picker->emojiWidget();
    QCOMPARE(grid->columnCount(), 9);
    // Images count from 1, left to right, so row 0, column 1 is image 2.
    clickCell(grid, 0, 1);
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral(":/emoji/images/emoji/2.svg"));
    QVERIFY(picker->isHidden());
    // Opened again, the panel must not still mark the emoji chosen last time.
    picker->showAt(QPoint(100, 100));
    QVERIFY(grid->selectedItems().isEmpty());
}

void TestEmotePicker::emojiTooltipsFollowTheInterfaceLanguage_data()
{
    QTest::addColumn<QLocale>("ui");
    QTest::addColumn<QString>("tip");
    QTest::newRow("english") << QLocale(QLocale::English) << QStringLiteral("smile");
    QTest::newRow("chinese") << QLocale(QLocale::Chinese, QLocale::China) << QString::fromUtf8("微笑");
}

void TestEmotePicker::emojiTooltipsFollowTheInterfaceLanguage()
{
    QFETCH(QLocale, ui);
    QFETCH(QString, tip);
    // Set before the grid is built, because the grid is not told of a change afterwards in this
    // test.
    KivSettings::instance()->setUiLocaleLang(ui);
    EmojiWidget grid;
    QCOMPARE(grid.item(0, 0)->toolTip(), tip);
    QCOMPARE(grid.item(0, 0)->data(EmojiItem::PathRole).toString(), QStringLiteral(":/emoji/images/emoji/1.svg"));
    QCOMPARE(grid.rowHeight(0), 44);
    QCOMPARE(grid.columnWidth(8), 46);
}

void TestEmotePicker::tabsComeInGroupsOfFive_data()
{
    QTest::addColumn<int>("packages");
    // A group of five tabs is 240 wide, and the width grows by whole groups. Five packages and the
    // emoji tab make six tabs, so two groups and 480; ten packages make eleven tabs, so three
    // groups and 720. The arrows come with the second group.
    QTest::addColumn<int>("tabsWidth");
    QTest::addColumn<bool>("arrows");
    QTest::newRow("none") << 0 << 240 << false;
    QTest::newRow("one") << 1 << 240 << false;
    QTest::newRow("four: five tabs") << 4 << 240 << false;
    QTest::newRow("five: six tabs") << 5 << 480 << true;
    QTest::newRow("nine: ten tabs") << 9 << 480 << true;
    QTest::newRow("ten: eleven tabs") << 10 << 720 << true;
}

void TestEmotePicker::tabsComeInGroupsOfFive()
{
    QFETCH(int, packages);
    QFETCH(int, tabsWidth);
    QFETCH(bool, arrows);
    serve(packages, 2, m_folder.path());
    auto picker = openPicker();
    EmotionNavigationWidget *bar = picker->navigation();
    QCOMPARE(bar->buttonGroup()->buttons().size(), packages + 1);
    QCOMPARE(bar->tabsWidget()->width(), tabsWidth);
    // isVisible is true only when the parents are shown as well, so this check relies on
    // openPicker having shown the panel.
    QCOMPARE(bar->arrowBox()->isVisible(), arrows);
    QCOMPARE(picker->pages()->count(), packages + 1);
    // At the start neither arrow goes left; only a bar wider than its room goes right.
    QVERIFY(!bar->leftArrow()->isEnabled());
    QCOMPARE(bar->rightArrow()->isEnabled(), arrows);
    QCOMPARE(bar->buttonGroup()->checkedId(), 0);
}

void TestEmotePicker::arrowsFollowTheScrollToBothEnds()
{
    // Five packages make six tabs, one more than fits, so there is a range to scroll through.
    serve(5, 1, m_folder.path());
    auto picker = openPicker();
    EmotionNavigationWidget *bar = picker->navigation();
    QScrollBar *scroll = bar->scrollArea()->horizontalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    // The limit of 20 clicks ends the loop even if the arrow stays enabled; the checks after it
    // then fail instead of the test hanging. The way back is limited in the same manner.
    for (int click = 0; click < 20 && bar->rightArrow()->isEnabled(); ++click)
        bar->rightArrow()->click();
    QCOMPARE(scroll->value(), scroll->maximum());
    QVERIFY(!bar->rightArrow()->isEnabled());
    QVERIFY(bar->leftArrow()->isEnabled());
    for (int click = 0; click < 20 && bar->leftArrow()->isEnabled(); ++click)
        bar->leftArrow()->click();
    QCOMPARE(scroll->value(), 0);
    QVERIFY(!bar->leftArrow()->isEnabled());
    QVERIFY(bar->rightArrow()->isEnabled());
}

void TestEmotePicker::wheelNotchScrollsTheTabsSideways()
{
    serve(9, 1, m_folder.path());
    auto picker = openPicker();
    BtnQScrollArea *area = picker->navigation()->scrollArea();
    QWidget *viewport = area->viewport();
    const QPointF at = QRectF(viewport->rect()).center();
    // One notch towards the user, with a vertical delta only. The horizontal bar can move only if
    // the area turns that delta sideways.
    QWheelEvent down(at, viewport->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    QVERIFY(area->horizontalScrollBar()->value() > 0);
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    // The opposite notch has to undo the first one and end at exactly 0.
    QWheelEvent up(at, viewport->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    QCOMPARE(area->horizontalScrollBar()->value(), 0);
}

void TestEmotePicker::tabShowsItsPackagesPage()
{
    serve(3, 2, m_folder.path());
    auto picker = openPicker();
    chooseTab(picker.get(), 2);
    QCOMPARE(picker->pages()->currentIndex(), 2);
    // Served packages count from id 101, so tab 2 shows package 102.
    QCOMPARE(page(picker.get(), 2)->package()->id(), 102);
    chooseTab(picker.get(), 0);
    QCOMPARE(picker->pages()->currentWidget(), picker->emojiWidget());
}

void TestEmotePicker::stickerPageFillsRowsOfSix_data()
{
    QTest::addColumn<int>("stickers");
    // Six cells of 67 make a row, and an empty package still keeps one row. Seven stickers need
    // two rows: 2 * 67 = 134.
    QTest::addColumn<int>("height");
    QTest::newRow("empty package keeps one row") << 0 << 67;
    QTest::newRow("six: one row") << 6 << 67;
    QTest::newRow("seven: two rows") << 7 << 134;
}

void TestEmotePicker::stickerPageFillsRowsOfSix()
{
    QFETCH(int, stickers);
    QFETCH(int, height);
    serve(1, stickers, m_folder.path());
    auto picker = openPicker();
    chooseTab(picker.get(), 1);
    EmotionWidget *stickerPage = page(picker.get(), 1);
    QCOMPARE(stickerPage->contentWidget()->height(), height);
    QCOMPARE(stickerPage->contentWidget()->width(), 430);
    const QList<EmotionItemWidget *> cells = stickerPage->findChildren<EmotionItemWidget *>();
    QCOMPARE(cells.size(), stickers);
    // The other rows have nothing to wrap. Of seven cells, index 5 ends the first row at x = 5 *
    // 67 = 335 and index 6 starts the second at (0, 67). The positions are read after a settle,
    // once the layout has been applied.
    if (stickers == 7) {
        ComposerFixture::settle();
        QCOMPARE(cells.last()->pos(), QPoint(0, 67));
        QCOMPARE(cells.at(5)->pos(), QPoint(5 * 67, 0));
    }
}

void TestEmotePicker::stickerClickEmitsItAndHidesThePanel()
{
    serve(1, 3, m_folder.path());
    auto picker = openPicker();
    QSignalSpy chosen(picker.get(), &EmoteWidget::selectedEmotion);
    chooseTab(picker.get(), 1);
    // The second cell of the first package, so the item emitted below must have package 101 and id
    // 2.
    EmotionItemWidget *cell = page(picker.get(), 1)->findChildren<EmotionItemWidget *>().at(1);
    // A press that is released outside the cell chooses nothing.
    QTest::mousePress(cellLabel(cell), Qt::LeftButton);
    // The cell measures 67 x 67, so a release at (80, 80) is outside it.
    QTest::mouseRelease(cellLabel(cell), Qt::LeftButton, Qt::NoModifier, QPoint(80, 80));
    QCOMPARE(chosen.count(), 0);
    QTest::mouseClick(cellLabel(cell), Qt::LeftButton);
    QCOMPARE(chosen.count(), 1);
    const PEmotionItem item = chosen.first().first().value<PEmotionItem>();
    QCOMPARE(item->pkgId(), 101);
    QCOMPARE(item->id(), 2);
    QVERIFY(picker->isHidden());
}

void TestEmotePicker::stickerTooltipFollowsTheInterfaceLanguage_data()
{
    QTest::addColumn<QLocale>("ui");
    QTest::addColumn<QString>("tip");
    QTest::newRow("english") << QLocale(QLocale::English) << QStringLiteral("sticker 1");
    // The language decides and not the territory: a Taiwan locale gets the Chinese name.
    QTest::newRow("traditional chinese") << QLocale(QLocale::Chinese, QLocale::Taiwan) << QString::fromUtf8("贴纸1");
    QTest::newRow("french falls back to english") << QLocale(QLocale::French) << QStringLiteral("sticker 1");
}

void TestEmotePicker::stickerTooltipFollowsTheInterfaceLanguage()
{
    QFETCH(QLocale, ui);
    QFETCH(QString, tip);
    KivSettings::instance()->setUiLocaleLang(ui);
    EmotionItemWidget cell(sticker(1, 1, QString(), QString::fromUtf8("贴纸1"), QStringLiteral("sticker 1")));
    QCOMPARE(cellLabel(&cell)->toolTip(), tip);
    QCOMPARE(cell.size(), QSize(67, 67));
}

void TestEmotePicker::stickerAnimatesOnlyUnderTheMouse()
{
    const QString gif = writeGif(m_folder.path(), QStringLiteral("moving"));
    EmotionItemWidget moving(sticker(1, 1, gif));
    // Gets the same enter event as the other cell, but its file does not exist, so it must stay
    // still instead of claiming to play.
    EmotionItemWidget broken(sticker(1, 2, m_folder.filePath(QStringLiteral("missing.gif"))));
    QVERIFY(!moving.isAnimating());
    // Sending the events directly keeps the result independent of where the real pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(cellLabel(&moving), &enter);
    QApplication::sendEvent(cellLabel(&broken), &enter);
    QVERIFY(moving.isAnimating());
    QVERIFY(!broken.isAnimating());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(cellLabel(&moving), &leave);
    QVERIFY(!moving.isAnimating());
}

void TestEmotePicker::stickerWhoseAnimationEndsAtOnceDoesNotRestartItself_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("a header and nothing else") << QByteArray("GIF89a");
    // The empty array is a mark for the test to keep the file that writeGif made.
    QTest::newRow("one frame") << QByteArray();
}

void TestEmotePicker::stickerWhoseAnimationEndsAtOnceDoesNotRestartItself()
{
    QFETCH(QByteArray, bytes);
    QString gif = writeGif(m_folder.path(), QStringLiteral("short"));
    if (!bytes.isEmpty()) {
        gif = m_folder.filePath(QStringLiteral("header-only.gif"));
        // The file object closes at the end of this block, so the bytes are on disk before the
        // cell opens the file.
        QFile file(gif);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    EmotionItemWidget cell(sticker(1, 1, gif));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(cellLabel(&cell), &enter);
    // It ends and stays ended while the mouse is still over it.
    QTRY_VERIFY_WITH_TIMEOUT(!cell.isAnimating(), 3000);
    // A restart would come in a later turn, so one look at a stopped animation is not enough; the
    // state is checked again after pending events have run.
    ComposerFixture::settle();
    QVERIFY(!cell.isAnimating());
}

void TestEmotePicker::reloadReplacesThePagesAndTabs()
{
    serve(2, 1, m_folder.path());
    auto picker = openPicker();
    // Opens a package's page, so that the reload removes the very page that is showing.
    chooseTab(picker.get(), 2);
    // The store's list changes: one more package.
    serve(1, 1, m_folder.path());
    // The second serve call added to the first: three packages and the emoji page make the four
    // pages expected below.
    picker->loadEmotionPackages();
    ComposerFixture::settle();
    QCOMPARE(picker->pages()->count(), 4);
    QCOMPARE(picker->navigation()->buttonGroup()->buttons().size(), 4);
    // The page that showed is gone: the emoji page shows again, with its tab.
    QCOMPARE(picker->pages()->currentIndex(), 0);
    QCOMPARE(picker->navigation()->buttonGroup()->checkedId(), 0);
}

void TestEmotePicker::deactivatedPanelHides()
{
    auto picker = openPicker();
    QVERIFY(picker->isVisible());
    // Sent by hand, so the test does not need another window to take the focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(picker.get(), &deactivate);
    QVERIFY(picker->isHidden());
}

QTEST_MAIN(TestEmotePicker)
#include "tst_emotepicker.moc"
