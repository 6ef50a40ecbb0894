// What the composer's pickers take from the service: the sticker store's package list (the
// "@packages" body, the server's reply) laid out by the emoji and sticker picker, every page
// filled and painted and a sticker of each chosen, and the cloud-disk chooser's selection (the
// "@cloud" body, written by the service's page) sent as messages. The unnamed body is the
// package list.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/composer/ChatSendAttachments.h>
#include <KivChat/composer/EmoteWidget.h>
#include <KivChat/composer/EmotionItemWidget.h>
#include <KivChat/composer/EmotionNavigationWidget.h>
#include <KivChat/composer/EmotionWidget.h>
#include <KivChatEngine/ChatEngine.h>
#include <KivWidgets/EmotionManager.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// Pictures the lists may name: a still picture and a broken "animation".
const QString &storeFolder()
{
    // Function statics keep one folder for the whole process: the pictures are written on the
    // first call, and later inputs get the same path back. The directory is removed when the
    // static is destroyed at exit.
    static QTemporaryDir folder;
    static const bool written = [] {
        QImage still(20, 20, QImage::Format_ARGB32);
        still.fill(Qt::darkGreen);
        still.save(folder.filePath(QStringLiteral("still.png")));
        QFile broken(folder.filePath(QStringLiteral("broken.gif")));
        // Six bytes are only the signature, so the file starts like a GIF but holds no size and no
        // frame.
        if (broken.open(QIODevice::WriteOnly))
            broken.write("GIF89a");
        return true;
    }();
    Q_UNUSED(written)
    static const QString path = folder.path();
    return path;
}

// Pages beyond these are checked by their count only.
constexpr int PagesVisited = 12;

// Events go straight to the label of the page's first cell, so no shown window or real pointer is
// needed. A page without cells, as for an empty package, is left alone.
void clickFirstSticker(EmotionWidget *page)
{
    const QList<EmotionItemWidget *> cells = page->findChildren<EmotionItemWidget *>();
    if (cells.isEmpty())
        return;
    QLabel *label = cells.first()->findChild<QLabel *>();
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(label, &enter);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(label, &release);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(label, &leave);
}

// Counts over the whole recorder, not since some mark, so a matching call recorded before the
// cloud-disk choice would break the comparison at the end.
int sendsRecorded()
{
    int count = 0;
    for (const EngineCall &call : KivEngine::ChatEngine::instance()->recorder().calls())
        count += call.name.startsWith(QLatin1String("sendDisk")) || call.name.startsWith(QLatin1String("sendOrg")) ? 1 : 0;
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"packages", "cloud"});
    const FuzzInput::Section &packages = input.section("packages");
    // A "@packages" section that is present but empty still wins over the unnamed body.
    const QByteArray list = packages.present ? packages.body : input.unnamed().body;

    auto *store = EmotionManager::instance();
    // Folder and list are set before the packages are requested, and the result is queried only
    // after finishInput.
    store->setStoreFolder(storeFolder());
    store->setServerPackageList(list);
    store->requestEmotionPackages();
    FuzzHost::finishInput();
    std::vector<PEmotionPackage> loaded;
    store->queryEmotionPackages(loaded);

    {
        EmoteWidget picker;
        std::vector<PEmotionItem> chosen;
        QObject::connect(&picker, &EmoteWidget::selectedEmotion, [&chosen](const PEmotionItem &item) {
            chosen.push_back(item);
        });
        FuzzHost::finishInput();
        // One page comes on top of the loaded packages, so even an empty list gives one tab.
        const int tabs = int(loaded.size()) + 1;
        KIV_FUZZ_CHECK(picker.pages()->count() == tabs);
        KIV_FUZZ_CHECK(picker.navigation()->buttonGroup()->buttons().size() == tabs);
        // Tabs go in groups of five, each 240 wide, rounded up: 6 tabs give (6 + 4) / 5 = 2
        // groups, 480 wide.
        KIV_FUZZ_CHECK(picker.navigation()->tabsWidget()->width() == (tabs + 4) / 5 * 240);
        // The picker is never shown, so isVisible() would be false throughout; isVisibleTo() tells
        // whether the box would appear with its parent.
        KIV_FUZZ_CHECK(picker.navigation()->arrowBox()->isVisibleTo(picker.navigation()) == (tabs > 5));

        QImage canvas(picker.size(), QImage::Format_ARGB32_Premultiplied);
        // The bound is inclusive: indexes 0 to 12, at most 13 pages. A page that is not an
        // EmotionWidget is only painted.
        for (int index = 0; index < picker.pages()->count() && index <= PagesVisited; ++index) {
            picker.pages()->setCurrentIndex(index);
            if (auto *page = qobject_cast<EmotionWidget *>(picker.pages()->widget(index))) {
                // Cells are counted after this call, since the check below needs one for each item
                // of the package.
                page->ensureFilled();
                const int cells = page->findChildren<EmotionItemWidget *>().size();
                std::vector<PEmotionItem> items;
                store->queryEmotionItems(page->package()->id(), items);
                KIV_FUZZ_CHECK(cells == int(items.size()));
                // Six cells to a row of 67, never less than one row: 0 cells give 67, 7 cells give
                // (7 + 5) / 6 = 2 rows, 134.
                KIV_FUZZ_CHECK(page->contentWidget()->height() == qMax(1, (cells + 5) / 6) * 67);
                clickFirstSticker(page);
            }
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            picker.render(&painter);
        }
        // Every sticker chosen is one of its package's, and its message content reads back.
        for (const PEmotionItem &item : chosen) {
            KIV_FUZZ_CHECK(item != nullptr);
            const QJsonObject content =
                QJsonDocument::fromJson(ChatSendAttachments::stickerContent(*item).toUtf8()).object();
            KIV_FUZZ_CHECK(content.value(QStringLiteral("id")).toInt() == item->id());
            KIV_FUZZ_CHECK(content.value(QStringLiteral("pkgId")).toInt() == item->pkgId());
            // The tag must be JSON text: toString() gives an empty string for a number, which
            // would fail here.
            KIV_FUZZ_CHECK(content.value(QStringLiteral("timeTag")).toString() == QString::number(item->timeTag()));
        }
    }

    const FuzzInput::Section &cloud = input.section("cloud");
    if (cloud.present) {
        const int sent = ChatSendAttachments::sendCloudDiskFiles(FuzzHost::Class, cloud.text());
        // The returned number must equal the send calls that reached the engine, so a skipped
        // entry may not be counted as sent.
        KIV_FUZZ_CHECK(sent == sendsRecorded());
    }
    FuzzHost::finishInput();
    return 0;
}
