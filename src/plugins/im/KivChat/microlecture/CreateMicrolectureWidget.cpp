/*
 * Shows a micro-lecture record as a form, either for a new lecture or, when isEdit is set, for an
 * existing one. The mode decides the captions of the two buttons, when the second is enabled and
 * whether the collection can be changed. Choices go into the shared record as they are made, and
 * the name when either button is pressed, just before its signal. The collection is picked outside
 * the form: onSelectCollection asks for the chooser over the signal bus, and setCollectionInfo
 * takes a choice in.
 */
#include "microlecture/CreateMicrolectureWidget.h"

#include "common/Translate.h"

#include <KivAvatarMaker/MakeAvatarWidget.h>
#include <KivCommon/ImSignalObject.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivCustomLineEdit.h>
#include <KivWidgets/KivProfilePhotoWidget.h>
#include <KivWidgets/KivWordWrapCheckBox.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QToolButton>
#include <QVBoxLayout>

using KivChat::trId;

const QString CreateMicrolectureWidget::ChooserPath =
    QStringLiteral("/client/pages/microlecture/im/?type=3&routerTo=moveto");

namespace {

const char DefaultCover[] = ":/chat/images/chat/cover.svg";
// The same number as the type in ChooserPath.
constexpr int ChooserType = 3;
const QSize ChooserSize(590, 540);

} // namespace

// Edits the caller's record itself; for a null pointer the form makes an empty one and keeps it.
CreateMicrolectureWidget::CreateMicrolectureWidget(std::shared_ptr<MicrolectureInfo> &info, QWidget *parent)
    : QWidget(parent)
    , m_info(info ? info : std::make_shared<MicrolectureInfo>())
    , m_rows(this)
{
    setAttribute(Qt::WA_DeleteOnClose);
    initWidget();
    // Has to follow initWidget, which creates the button.
    if (m_info->isEdit != 0)
        m_addBtn->setEnabled(false);
    installEventFilter(this);
    setStyleSheet(MicrolectureFormRows::styleSheet(QStringLiteral(":/im/qss/ChatList/CreateMicrolectureWidget.qss")));
}

void CreateMicrolectureWidget::initWidget()
{
    initTagList();
    // A separate statement keeps the edit area ahead of the button row, as the order of evaluating
    // arguments is not fixed.
    QWidget *editArea = createEditAreaWidget();
    m_rows.layOut(QStringLiteral("CreateMicrolectureDialog"), editArea, createButtonGroupWidget());
}

void CreateMicrolectureWidget::initTagList()
{
    m_tagList = MicrolectureFormRows::titles(trId("ID_CreateMicrolecture_AddToCollection"));
    m_rows.measureTitles(m_tagList);
}

QWidget *CreateMicrolectureWidget::createEditAreaWidget()
{
    QVBoxLayout *layout = nullptr;
    QWidget *area = m_rows.editArea(&layout);

    const auto rows = m_rows.addOpeningRows(
        layout,
        {QLatin1String(DefaultCover), QStringLiteral("microlectureNameEdit"),
         trId("ID_CreateMicrolecture_MicrolectureName"), trId("ID_CreateMicrolecture_MicrolectureDescription")},
        m_info->cover, m_info->name, m_info->brief, [this]() { onAvatarWidgetClick(); },
        [this](bool named) {
            // For a new lecture the second button saves a draft, which needs a name just as
            // publishing does. When editing it is a plain cancel and stays enabled whatever the
            // name. Both pointers are null until the button row is built.
            if (m_info->isEdit == 0 && m_cancelBtn)
                m_cancelBtn->setEnabled(named);
            if (m_okBtn)
                m_okBtn->setEnabled(named);
        },
        [this]() { onClickBrief(); });
    m_avatarWidget = rows.cover;
    m_nameEdit = rows.name;
    m_descLabel = rows.description;

    layout->addWidget(
        MicrolectureFormRows::mixWidget(m_rows.leftLabel(trId("ID_CreateMicrolecture_AddToCollection")), createAddToCollectionWidget(), false));
    layout->addSpacing(12);

    layout->addWidget(
        m_rows.sharingRow(trId("ID_CreateMicrolecture_PublicSharing"), m_info->isPublic != 0, &m_checkBox));
    connect(m_checkBox, &KivWordWrapCheckBox::clicked, this,
            [this]() { m_info->isPublic = m_checkBox->isChecked() ? 1 : 0; });
    return area;
}

// Builds two alternatives side by side: the Add button for a lecture without a collection, and a
// panel with the collection's name and a remove button. One of them is visible at a time, and both
// the Add button and the name open the chooser.
QWidget *CreateMicrolectureWidget::createAddToCollectionWidget()
{
    auto *widget = new QWidget(this);
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);

    m_addBtn = new QPushButton(trId("ID_Add"), widget);
    m_addBtn->setObjectName(QStringLiteral("addBtn"));
    m_addBtn->setFixedSize(44, 30);
    connect(m_addBtn, &QPushButton::clicked, this, &CreateMicrolectureWidget::onSelectCollection);

    m_collectionPanel = new QWidget(widget);
    m_collectionPanel->setFixedHeight(30);
    auto *panelLayout = new QHBoxLayout(m_collectionPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(8);

    m_collectionBtn = new QPushButton(m_collectionPanel);
    m_collectionBtn->setObjectName(QStringLiteral("collectionBtn"));
    m_collectionBtn->setFixedSize(268, 30);
    m_collectionBtn->setCursor(Qt::PointingHandCursor);
    // The label lies over the whole button and has to keep the button's size; as plain text it
    // ignores mouse presses, so they still reach the button.
    m_collectionNameLabel = new QLabel(m_collectionBtn);
    m_collectionNameLabel->setObjectName(QStringLiteral("collectionNameLabel"));
    m_collectionNameLabel->setIndent(13);
    m_collectionNameLabel->setFixedSize(268, 30);
    QFont labelFont = m_collectionNameLabel->font();
    labelFont.setPointSize(12);
    labelFont.setWeight(QFont::Normal);
    m_collectionNameLabel->setFont(labelFont);
    m_collectionNameLabel->setStyleSheet(QStringLiteral("color:#009265;"));
    auto *buttonLayout = new QHBoxLayout(m_collectionBtn);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(0);
    buttonLayout->addWidget(m_collectionNameLabel);
    buttonLayout->addStretch();
    connect(m_collectionBtn, &QPushButton::clicked, this, &CreateMicrolectureWidget::onSelectCollection);

    m_removeBtn = new QToolButton(m_collectionPanel);
    m_removeBtn->setObjectName(QStringLiteral("removeBtn"));
    m_removeBtn->setFixedSize(16, 16);
    m_removeBtn->setCursor(Qt::ArrowCursor);
    m_removeBtn->setStyleSheet(QStringLiteral(
        "QToolButton{background: transparent; border: none; image: url(':/chat/images/chat/icon_error.png');}"));
    connect(m_removeBtn, &QToolButton::clicked, this, [this]() {
        // Id and name are cleared together: the id goes into the chooser's address, and the name
        // decides what a form built on this record shows.
        m_info->collectionId = 0;
        m_info->collectionName.clear();
        m_addBtn->show();
        m_collectionPanel->hide();
    });
    panelLayout->addWidget(m_collectionBtn);
    panelLayout->addWidget(m_removeBtn);
    panelLayout->addStretch();

    layout->addWidget(m_addBtn);
    layout->addWidget(m_collectionPanel);
    layout->addStretch();

    // The name, not the id, decides: a record with an id but no name starts with the Add button.
    if (!m_info->collectionName.isEmpty()) {
        if (m_info->isEdit != 0) {
            // On the service the collection cannot be changed here.
            m_removeBtn->hide();
            m_collectionBtn->setEnabled(false);
            m_collectionBtn->setFixedSize(300, 30);
            m_collectionNameLabel->setFixedSize(300, 30);
            m_collectionNameLabel->setStyleSheet(QStringLiteral("color:#D3D3D3;"));
        }
        showCollection(m_info->collectionName);
    } else {
        m_collectionPanel->hide();
        m_addBtn->show();
    }
    return widget;
}

// Switches from the Add button to the panel; the remove button's handler does the reverse.
void CreateMicrolectureWidget::showCollection(const QString &name)
{
    m_addBtn->hide();
    m_collectionPanel->show();
    m_collectionNameLabel->setText(name);
}

QWidget *CreateMicrolectureWidget::createButtonGroupWidget()
{
    const bool editing = m_info->isEdit != 0;
    QWidget *row = m_rows.buttonRow(editing ? trId("ID_Ok_CreateCollectionWidget") : trId("ID_CreateMicrolecture_Publish"),
                                    editing ? trId("ID_Cancel") : trId("ID_CreateMicrolecture_SaveDraft"), &m_okBtn,
                                    &m_cancelBtn);
    // The first state comes from the record; after that the name field's callback keeps it up to
    // date.
    const bool named = !m_info->name.isEmpty();
    m_okBtn->setEnabled(named);
    m_cancelBtn->setEnabled(editing || named);
    connect(m_okBtn, &QPushButton::clicked, this, [this]() {
        m_info->name = m_nameEdit->text();
        emit clickBtnOk();
    });
    connect(m_cancelBtn, &QPushButton::clicked, this, [this]() {
        // The second button stores the typed name as well, since for a new lecture it saves the
        // draft.
        m_info->name = m_nameEdit->text();
        emit clickBtnCancel();
    });
    return row;
}

void CreateMicrolectureWidget::onSelectCollection()
{
    QString address = KivUtils::urlSplicing(KivEngine::CoreEngine::instance()->webBaseUrl(), ChooserPath);
    // Tells the chooser which collection is set now; an id of 12 adds "&pcid=12". The ampersand
    // fits because ChooserPath already has a query. With id 0 nothing is added.
    if (m_info->collectionId != 0)
        address += QStringLiteral("&pcid=%1").arg(m_info->collectionId);
    auto *bus = ImSignalObject::instance();
    // No result is read here, and the record stays unchanged until setCollectionInfo is called.
    emit bus->openMicrolectureSubWidget(ChooserType, address, ChooserSize, 0, this);
}

void CreateMicrolectureWidget::setCollectionInfo(int collectionId, const QString &name)
{
    // An id of 0 stands for no collection, so the call is ignored and an earlier choice stays;
    // only the remove button clears it.
    if (collectionId == 0)
        return;
    m_info->collectionId = quint64(collectionId);
    m_info->collectionName = name;
    showCollection(name);
}

void CreateMicrolectureWidget::onAvatarWidgetClick()
{
    // The picture goes straight into the shared record, and a picture that is not null also
    // replaces the one on the form.
    m_rows.runCoverDialog(m_info->cover, true, [this](MakeAvatarWidget &maker) {
        m_info->cover = maker.getPixmap();
        if (!m_info->cover.isNull())
            m_avatarWidget->setCurrentPixmap(m_info->cover, false);
    });
}

void CreateMicrolectureWidget::onClickBrief()
{
    // A copy, so that a cancelled dialog changes nothing in the record.
    QString brief = m_info->brief;
    if (!m_rows.runBriefDialog(brief))
        return;
    m_info->brief = brief;
    MicrolectureFormRows::showText(m_descLabel, brief, trId("ID_CreateMicrolecture_MicrolectureDescription"));
}

bool CreateMicrolectureWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A press on the form's free area ends typing in the name field; the event is not consumed.
    if (watched == this && event->type() == QEvent::MouseButtonPress && m_nameEdit && m_nameEdit->hasFocus())
        m_nameEdit->clearFocus();
    return QWidget::eventFilter(watched, event);
}
