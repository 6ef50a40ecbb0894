// The class head-image picker over the presets the service hands down: "@groups failed=<0|1>",
// one group a line, "<flag> <image count> <flags of its images, 0 or 1 each> <name>", every image
// the picture of "@picture" (its bytes decoded as the host decodes them; none: a blank one) with
// the texts "key-<group>-<k>" and "@address" (the image's address, as the service wrote it). Then
// presses on thumbnails and clicks on the buttons read from "@ops", the picker painted at the end.
//
// Beyond "no crash": the picker lists exactly the groups and images the service flagged, in its
// order, and the image it gives back is the one pressed last, with both texts as they came.
#include "FuzzHost.h"
#include "FuzzInput.h"

#include <KivChat/web/ClusterGroupImageSelectItem.h>
#include <KivChat/web/ClusterGroupImageSelectWidget.h>
#include <KivCourseEngine/CourseHeadManager.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzHost::resetWorld();
    const FuzzInput::Input input(data, size, {"groups", "picture", "address", "ops"});
    const FuzzInput::Section &groups = input.section("groups");
    FuzzInput::Bytes bytes(input.section("ops").body);
    QImage picture = QImage::fromData(input.section("picture").body);
    if (picture.isNull() || picture.width() > 2048 || picture.height() > 2048) {
        picture = QImage(64, 64, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
    }
    const QString address = input.section("address").text();

    QList<CourseHeadManager::CourseHeadInfo> presets;
    QList<QStringList> offered; // the keys of the flagged images of each flagged group
    QStringList offeredNames;
    for (const QString &line : groups.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 2 || presets.size() >= 12)
            continue;
        CourseHeadManager::CourseHeadInfo group;
        group.flag = parts.at(0) != QLatin1String("0");
        const int count = qBound(0, parts.at(1).toInt(), 24);
        const QString flags = parts.value(2);
        group.name = parts.mid(3).join(QLatin1Char(' '));
        QStringList keys;
        for (int k = 0; k < count; ++k) {
            CourseHeadManager::ImageInfo image;
            image.flag = k >= flags.size() || flags.at(k) != QLatin1Char('0');
            image.image = picture;
            image.firstText = QStringLiteral("key-%1-%2").arg(presets.size()).arg(k);
            image.secondText = address;
            if (image.flag)
                keys << image.firstText;
            group.images << image;
        }
        if (group.flag) {
            offered << keys;
            offeredNames << group.name;
        }
        presets << group;
    }
    const bool failed = groups.number("failed", 0) != 0;
    CourseHeadManager::instance()->setDataInfoList(presets, failed);

    {
        ClusterGroupImageSelectWidget picker;
        picker.resize(480, 520);
        picker.show();
        FuzzHost::settle();
        const QList<ClusterGroupImageSelectItem *> items = picker.groupItems();
        if (!failed) {
            // Groups with nothing to offer may be left out; the others come in order, whole.
            int at = 0;
            for (int g = 0; g < offered.size(); ++g) {
                if (at < items.size() && items.at(at)->groupName() == offeredNames.at(g)) {
                    QStringList keys;
                    for (const ClusterGroupImageInfo &image : items.at(at)->images())
                        keys << image.firstText;
                    KIV_FUZZ_CHECK(keys == offered.at(g));
                    ++at;
                } else {
                    KIV_FUZZ_CHECK(offered.at(g).isEmpty());
                }
            }
            KIV_FUZZ_CHECK(at == items.size());
        }

        QString pressed;
        for (int step = 0; step < 24 && !bytes.atEnd(); ++step) {
            const int pick = bytes.next();
            if (pick % 4 != 3 && !items.isEmpty()) {
                ClusterGroupImageSelectItem *item = items.at(pick % items.size());
                const int count = item->images().size();
                const int k = count > 0 ? bytes.next() % (count + 1) : 0;
                const QPointF at = k < count ? QRectF(item->thumbnailRect(k)).center() : QPointF(2, 2);
                QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(item, &press);
                if (k < count)
                    pressed = item->images().at(k).firstText;
            } else if (pick & 4) {
                picker.resize(200 + bytes.next() * 3, 200 + bytes.next() * 3);
            } else {
                picker.grab();
            }
            FuzzHost::settle();
        }
        ClusterGroupImageInfo chosen;
        const bool any = picker.getSelectedImage(chosen);
        KIV_FUZZ_CHECK(any == !pressed.isEmpty());
        if (any) {
            KIV_FUZZ_CHECK(chosen.firstText == pressed);
            KIV_FUZZ_CHECK(chosen.secondText == address);
        }
        if (picker.okButton()->isEnabled())
            picker.okButton()->click();
        picker.grab();
    }
    FuzzHost::finishInput();
    return 0;
}
