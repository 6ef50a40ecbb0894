// What the notice editor's attachment toolbar takes from outside: the cloud-disk picker's answer
// (the "@cloud" body, written by the service's page; the unnamed body when there is none), with
// "images=", "videos=" and "files=" attachments already on the list and "school=" the school
// id; and the link dialog's two lines ("@link": title, then address). Whatever comes, the list
// never passes 15 of a kind by the choice, a refusal adds nothing, every record added is a cloud
// file with an id, a link opens only over http(s), and the notice's "files" text keeps every
// record added.
#include "FuzzHost.h"
#include "FuzzInput.h"
#include "ModalAnswerer.h"

#include <KivChat/notices/ClusterNoticAttachItemBase.h>
#include <KivChat/notices/ClusterNoticAttachManager.h>
#include <KivChat/notices/ClusterNoticAttachToolBar.h>
#include <KivChat/notices/ClusterNoticAttachWidget.h>
#include <KivCommon/CloudFileSelectWidget.h>

#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QtMath>

#include <memory>

namespace {

using Data = QSharedPointer<ClusterNoticAttachData>;

constexpr int Limit = ClusterNoticAttachToolBar::KindLimit;

// Settled records on the list before the choice: they need nothing of the service.
void attach(ClusterNoticAttachManager &manager, const char *kind, qint64 count)
{
    for (qint64 i = 0; i < qBound<qint64>(0, count, Limit + 1); ++i) {
        const quint64 id = 70000 + quint64(i);
        Data data;
        if (qstrcmp(kind, "image") == 0)
            data = ClusterNoticAttachData::createCloudImageData(id, QStringLiteral("seen.png"), 1);
        else if (qstrcmp(kind, "video") == 0)
            data = ClusterNoticAttachData::createCloudVideoData(id, QStringLiteral("seen.mp4"), 1);
        else
            data = ClusterNoticAttachData::createCloudFileData(id, QStringLiteral("seen.pdf"), 1, false);
        data->supportTransform = false;
        manager.addAttachData(data);
    }
}

void click(ClusterNoticAttachToolBar &toolbar, const QString &name)
{
    for (QToolButton *button : toolbar.findChildren<QToolButton *>()) {
        if (button->accessibleName() == name)
            button->click();
    }
}

// The list shows the manager's records, once each and in its order, and every item paints.
void checkList(const ClusterNoticAttachWidget &list, const ClusterNoticAttachManager &manager)
{
    const QList<ClusterNoticAttachItemBase *> items = list.attachItems();
    const QList<Data> all = manager.getAllAttachData();
    KIV_FUZZ_CHECK(items.size() == all.size());
    for (int i = 0; i < items.size(); ++i) {
        KIV_FUZZ_CHECK(items.at(i)->getFileData() == all.at(i));
        QImage image(items.at(i)->size(), QImage::Format_ARGB32);
        items.at(i)->render(&image);
    }
}

struct Counts
{
    int images = 0;
    int videos = 0;
    int files = 0;
};

Counts countsOf(const ClusterNoticAttachWidget &list)
{
    return {list.imageCount(), list.videoCount(), list.fileCount()};
}

// A choice never takes a kind past the limit: a kind may only stay where it was.
void checkLimits(const Counts &before, const Counts &after)
{
    KIV_FUZZ_CHECK(after.images == before.images || after.images <= Limit);
    KIV_FUZZ_CHECK(after.videos == before.videos || after.videos <= Limit);
    KIV_FUZZ_CHECK(after.files == before.files || after.files <= Limit);
}

void chooseInCloud(ClusterNoticAttachToolBar &toolbar, ClusterNoticAttachManager &manager,
                   const ClusterNoticAttachWidget &list, const QString &answer)
{
    const int before = manager.getAllAttachData().size();
    const Counts counts = countsOf(list);
    ModalAnswerer modal;
    modal.answerDialog([answer](QDialog *dialog) {
        auto *picker = dialog->findChild<CloudFileSelectWidget *>();
        KIV_FUZZ_CHECK(picker);
        picker->choose(answer);
        picker->clickOk();
        return int(QDialog::Rejected);
    });
    int refusals = 0;
    const auto watch = QObject::connect(&toolbar, &ClusterNoticAttachToolBar::selectFileError,
                                        [&refusals](const QString &, bool) { ++refusals; });
    click(toolbar, QStringLiteral("btnAttachCloud"));
    QObject::disconnect(watch);

    const QList<Data> all = manager.getAllAttachData();
    KIV_FUZZ_CHECK(refusals <= 1);
    if (refusals == 1)
        KIV_FUZZ_CHECK(all.size() == before);
    checkLimits(counts, countsOf(list));
    for (int i = before; i < all.size(); ++i) {
        const Data &data = all.at(i);
        KIV_FUZZ_CHECK(data->isCloud && !data->isLink);
        KIV_FUZZ_CHECK(data->originId != 0);
        KIV_FUZZ_CHECK(qIsFinite(data->fileSize) && data->fileSize >= 0);
        KIV_FUZZ_CHECK(data->fetchMode == 0);
        const QString suffix = QFileInfo(data->fileName).suffix();
        KIV_FUZZ_CHECK(data->isImage == ClusterNoticAttachManager::isImageType(suffix));
        KIV_FUZZ_CHECK(data->isVideo == (!data->isImage && ClusterNoticAttachManager::isVideoType(suffix)));
        // Pictures and videos come before the other files of the same choice.
        if (i > before && (data->isImage || data->isVideo)) {
            const Data &previous = all.at(i - 1);
            KIV_FUZZ_CHECK(previous->isImage || previous->isVideo);
        }
    }
}

void typeLink(ClusterNoticAttachToolBar &toolbar, ClusterNoticAttachManager &manager, const QString &title,
              const QString &address)
{
    const int before = manager.getAllAttachData().size();
    bool offered = false;
    QString typedTitle;
    ModalAnswerer modal;
    modal.answerDialog([&offered, &typedTitle, title, address](QDialog *dialog) {
        auto *content = dialog->findChild<ClusterNoticLinkWidget *>();
        KIV_FUZZ_CHECK(content);
        content->findChild<QLineEdit *>(QStringLiteral("linkTitleEdit"))->setText(title);
        content->findChild<QLineEdit *>(QStringLiteral("linkAddressEdit"))->setText(address);
        typedTitle = content->linkTitle();
        auto *ok = content->findChild<QPushButton *>(QStringLiteral("IM_GreenBgWhiteText_Button"));
        offered = ok->isEnabled();
        ok->click();
        return int(QDialog::Rejected);
    });
    click(toolbar, QStringLiteral("btnAttachLink"));
    const QList<Data> all = manager.getAllAttachData();
    // Not offered: refused in the dialog, or no dialog as the files are full.
    KIV_FUZZ_CHECK(all.size() == before + (offered ? 1 : 0));
    if (!offered)
        return;
    const Data &link = all.last();
    KIV_FUZZ_CHECK(link->isLink && link->linkTitle == typedTitle);
    KIV_FUZZ_CHECK(link->linkAddress == link->linkAddress.simplified());
    const QString scheme = QUrl::fromUserInput(link->linkAddress).scheme().toLower();
    KIV_FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const FuzzInput::Input input(data, size, {"cloud", "link"});
    const FuzzInput::Section &cloud = input.section("cloud");
    const FuzzInput::Section &choice = cloud.present ? cloud : input.unnamed();
    FuzzHost::resetWorld();
    {
        QWidget editor;
        auto *manager = new ClusterNoticAttachManager(&editor);
        auto *list = new ClusterNoticAttachWidget(manager, &editor);
        auto *toolbar = new ClusterNoticAttachToolBar(manager, &editor);
        toolbar->setAttachWidget(list);
        toolbar->setSchoolId(cloud.unsignedNumber("school", 0));
        attach(*manager, "image", cloud.number("images", 0));
        attach(*manager, "video", cloud.number("videos", 0));
        attach(*manager, "file", cloud.number("files", 0));

        chooseInCloud(*toolbar, *manager, *list, choice.text());
        const FuzzInput::Section &link = input.section("link");
        if (link.present) {
            const QStringList lines = link.text().split(QLatin1Char('\n'));
            typeLink(*toolbar, *manager, lines.value(0), lines.value(1));
        }
        checkList(*list, *manager);

        // The notice's "files" text keeps every record, the cloud ids as they came.
        ClusterNoticAttachManager reader;
        reader.loadJsonString(manager->genJsonString(), false);
        const QList<Data> written = manager->getAllAttachData();
        const QList<Data> read = reader.getAllAttachData();
        KIV_FUZZ_CHECK(read.size() == written.size());
        for (const Data &record : written) {
            if (!record->isLink)
                KIV_FUZZ_CHECK(!reader.getAttachDataByOriginId(record->originId).isEmpty());
        }
    }
    FuzzHost::finishInput();
    return 0;
}
