/*
 * Offers a fixed list of folders with OK and Cancel, and keeps the picked id in the base class. A
 * row change or choose() sets that id, and the buttons only emit signalOk or signalCancel, so a
 * receiver reads folderId() afterwards. Constructions are logged in one recorder shared by the
 * pickers.
 */
#include "CloudFolderSelectWidget.h"

#include <KivCommonEngine/StandIn.h>

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The stand-in's folders: id and name.
struct Folder
{
    qint64 id;
    const char *name;
};
constexpr Folder Folders[] = {{0, "ID_CloudDisk_My"}, {101, "Lessons"}, {102, "Homework"}, {103, "Shared"}};

} // namespace

CallRecorder &CloudFolderSelectWidget::recorder()
{
    // Made once on first use and not deleted here, so the pointer captured by the reset callback
    // stays valid.
    static CallRecorder *made = [] {
        auto *recorder = new CallRecorder;
        StandIn::onReset([recorder]() { recorder->clear(); });
        return recorder;
    }();
    return *made;
}

CloudFolderSelectWidget::CloudFolderSelectWidget(FolderType type, QWidget *parent, quint64 shareId)
    : CloudFolderSelectBaseWidget(parent)
    , m_type(type)
    , m_shareId(shareId)
{
    recorder().record(QStringLiteral("made"), {int(type), shareId});
    setMinimumSize(360, 260);
    m_list = new QListWidget(this);
    for (const Folder &folder : Folders) {
        auto *row = new QListWidgetItem(tr(folder.name), m_list);
        row->setData(Qt::UserRole, folder.id);
    }
    // Selected before the connection below, so no id is stored; row 0 has id 0, which folderId()
    // already returns.
    m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *current) {
        if (current)
            setFolderId(current->data(Qt::UserRole).toLongLong());
    });
    auto *ok = new QPushButton(tr("ID_OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    auto *cancel = new QPushButton(tr("ID_Cancle"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(ok, &QPushButton::clicked, this, &CloudFolderSelectWidget::signalOk);
    connect(cancel, &QPushButton::clicked, this, &CloudFolderSelectWidget::signalCancel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
}

// Sets the result directly; the highlighted row of the list does not move.
void CloudFolderSelectWidget::choose(qint64 folderId, const QString &categoryIds)
{
    setFolderId(folderId);
    m_categoryIds = categoryIds;
}

void CloudFolderSelectWidget::clickOk()
{
    // The name must equal the one set in the constructor, because the found pointer is used
    // directly.
    findChild<QPushButton *>(QStringLiteral("okButton"))->click();
}

void CloudFolderSelectWidget::clickCancel()
{
    findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
}
