/*
 * Shows a collection record as a form and writes the user's choices back into that same shared
 * record. Cover, description, collaborators and sharing are stored as soon as each is confirmed,
 * while the name is stored only by onOkBtnClick, just before clickBtnOk. The edit area is built
 * before the button row, so its callbacks have to cope with an OK button that does not exist yet.
 * The dialogs run nested event loops in which the form itself may be destroyed, and the
 * collaborator code checks for that before it touches a member again.
 */
#include "microlecture/CreateCollectionWidget.h"

#include "common/Translate.h"

#include <KivAvatarMaker/MakeAvatarWidget.h>
#include <KivCommon/ContactsSelectViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivCustomLineEdit.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivProfilePhotoWidget.h>
#include <KivWidgets/KivWordWrapCheckBox.h>
#include <KivWidgets/kivmessagebox>

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>

using KivChat::trId;

namespace {

const char DefaultCover[] = ":/chat/images/chat/collection_default_cover.svg";

} // namespace

// Starts with an empty record of its own, which the owner reaches through getCollectionInfo.
CreateCollectionWidget::CreateCollectionWidget(QWidget *parent)
    : QWidget(parent)
    , m_info(std::make_shared<CollectionInfo>())
    , m_rows(this)
{
    // Closing deletes the form, so an owner that keeps a plain pointer must not use it after that.
    setAttribute(Qt::WA_DeleteOnClose);
    initWidget();
    installEventFilter(this);
    setStyleSheet(MicrolectureFormRows::styleSheet(QStringLiteral(":/im/qss/ChatList/CreateCollectionWidget.qss")));
}

// A null pointer gets a new record, but the caller's pointer is not set to it; getCollectionInfo
// is then the way to reach it.
CreateCollectionWidget::CreateCollectionWidget(std::shared_ptr<CollectionInfo> &info, QWidget *parent)
    : QWidget(parent)
    , m_info(info ? info : std::make_shared<CollectionInfo>())
    , m_rows(this)
{
    setAttribute(Qt::WA_DeleteOnClose);
    initWidget();
    // As on a new record: a click on the form takes the focus from the name field.
    installEventFilter(this);
    setStyleSheet(MicrolectureFormRows::styleSheet(QStringLiteral(":/im/qss/ChatList/CreateCollectionWidget.qss")));
}

void CreateCollectionWidget::getCollectionInfo(std::shared_ptr<CollectionInfo> &out)
{
    // Hands out the shared record, so edits made later show through it too; a name still being
    // typed is not in it before OK.
    out = m_info;
}

void CreateCollectionWidget::setCollaboratorCheckMax(int max)
{
    // Read each time the picker is opened, so a change does not affect a picker already on screen.
    m_collaboratorCheckMax = max;
}

void CreateCollectionWidget::initWidget()
{
    initTagList();
    // Built in a statement of its own because C++ does not fix the order in which arguments are
    // evaluated; the edit area is thus certain to come before the buttons.
    QWidget *editArea = createEditAreaWidget();
    m_rows.layOut(QStringLiteral("CreateCollectionDialog"), editArea, createButtonGroupWidget());
}

void CreateCollectionWidget::initTagList()
{
    m_tagList = MicrolectureFormRows::titles(trId("ID_CreateCollection_Collaborator"));
    m_rows.measureTitles(m_tagList);
}

QWidget *CreateCollectionWidget::createEditAreaWidget()
{
    QVBoxLayout *layout = nullptr;
    QWidget *area = m_rows.editArea(&layout);

    // Builds the cover, name and description rows from the record's present values; the callbacks
    // passed in are how later changes come back to the form.
    const auto rows = m_rows.addOpeningRows(
        layout,
        {QLatin1String(DefaultCover), QStringLiteral("collectionNameEdit"), trId("ID_CreateCollection_name"),
         trId("ID_CreateCollection_description")},
        m_info->cover, m_info->name, m_info->brief, [this]() { onAvatarWidgetClick(); },
        [this](bool named) {
            // Null as long as the button row is not built; createButtonGroupWidget then sets the
            // first state from the record's name.
            if (m_okBtn)
                m_okBtn->setEnabled(named);
        },
        [this]() { onClickBrief(); });
    m_avatarWidget = rows.cover;
    m_nameEdit = rows.name;
    m_descLabel = rows.description;

    auto *collaboratorColumn = new QWidget;
    auto *columnLayout = new QVBoxLayout(collaboratorColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(4);
    // Sets m_collaboratorsLabel, which setDisplayCollaborators writes to below, so that call
    // cannot move above this one.
    columnLayout->addWidget(m_rows.clickableRow(QStringLiteral("collaboratorsEditWidget"), &m_collaboratorsLabel,
                                                [this]() { onClickCollaborators(); }));
    auto *hint = new QLabel(collaboratorColumn);
    hint->setWordWrap(true);
    // Width and font have to be set before setLabelElideText, which reads both from the label to
    // find the line breaks.
    hint->setFixedWidth(300);
    QFont hintFont = hint->font();
    hintFont.setPointSize(10);
    hintFont.setWeight(QFont::Normal);
    hint->setFont(hintFont);
    hint->setStyleSheet(QLatin1String(MicrolectureFormRows::GreyText));
    const QString hintText = tr("You can invite many friends to edit the current collection. All collaborators have "
                                "the rights to record, publish and share microlecture.");
    // The label may show a shortened text, so the tooltip carries the whole of it.
    hint->setToolTip(hintText);
    setLabelElideText(hint, hintText, 2);
    columnLayout->addWidget(hint);
    setDisplayCollaborators();
    layout->addWidget(MicrolectureFormRows::mixWidget(m_rows.topTitle(trId("ID_CreateCollection_Collaborator")), collaboratorColumn, false));
    layout->addSpacing(12);

    layout->addWidget(m_rows.sharingRow(trId("ID_CreateMicrolecture_PublicSharing"), m_info->isOpen != 0, &m_checkBox));
    // Goes into the record at once, without waiting for OK.
    connect(m_checkBox, &KivWordWrapCheckBox::clicked, this,
            [this]() { m_info->isOpen = m_checkBox->isChecked() ? 1 : 0; });
    return area;
}

QWidget *CreateCollectionWidget::createButtonGroupWidget()
{
    QPushButton *cancel = nullptr;
    QWidget *row = m_rows.buttonRow(trId("ID_Ok"), trId("ID_Cancel"), &m_okBtn, &cancel);
    m_okBtn->setEnabled(!m_info->name.isEmpty());
    connect(m_okBtn, &QPushButton::clicked, this, &CreateCollectionWidget::onOkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &CreateCollectionWidget::clickBtnCancel);
    return row;
}

void CreateCollectionWidget::onOkBtnClick()
{
    const QString name = m_nameEdit->text();
    // A second guard beside the disabled button: with an empty name nothing is stored or signalled
    // and the form stays as it is.
    if (name.isEmpty())
        return;
    // Stored as typed: the blanks the user put around it are kept.
    m_info->name = name;
    emit clickBtnOk();
}

void CreateCollectionWidget::onAvatarWidgetClick()
{
    m_rows.runCoverDialog(m_info->cover, false, [this](MakeAvatarWidget &maker) {
        QPixmap picture;
        QUrl address;
        if (maker.getPixmapAndUrl(picture, address)) {
            // A picture of the gallery: the record sends the picture the form shows.
            m_coverUrl = address;
            m_info->cover = picture;
            m_avatarWidget->setCurrentPixmap(picture, false);
            return;
        }
        // Any other picture drops the address of an earlier gallery choice, which would no longer
        // belong to the cover.
        m_coverUrl = QUrl();
        m_info->cover = maker.getPixmap();
        if (!m_info->cover.isNull())
            m_avatarWidget->setCurrentPixmap(m_info->cover, false);
    });
}

void CreateCollectionWidget::onClickBrief()
{
    // The dialog works on a copy, so cancelling it leaves the record's text untouched.
    QString brief = m_info->brief;
    if (!m_rows.runBriefDialog(brief))
        return;
    m_info->brief = brief;
    MicrolectureFormRows::showText(m_descLabel, brief, trId("ID_CreateCollection_description"));
}

// Lets the user pick collaborators in a modal dialog. OK in the picker checks for removed people
// and then emits updateCollaborators, which accepts the dialog; only after exec returns is the
// selection written to the record. Cancel rejects the dialog and leaves the record alone.
void CreateCollectionWidget::onClickCollaborators()
{
    auto *picker = ContactsSelectViewModel::createContactsSelectTool(0, QString(), nullptr, false);
    picker->setMaxChecked(m_collaboratorCheckMax);
    picker->enabledOkBtnSelectNone();
    picker->setCheckedUsers(m_info->collaborators);
    picker->setInvitationModelSelectingCheck(true);
    QWidget *pickerWidget = picker->getContactsSelectWidget();
    pickerWidget->setFixedSize(598, 514);

    // On the heap: the form (its parent) may go while it runs.
    QPointer<KivCustomNormalDialog> dialog = new KivCustomNormalDialog(0, this, Qt::WindowFlags(), nullptr, false);
    dialog->setCenterWidget(pickerWidget, true);
    dialog->setTitleText(trId("ID_CreateCollection_Collaborator"));
    // The dialog is the receiver here and in the next two connections, so they end with it and do
    // not pile up over repeated openings.
    connect(this, &CreateCollectionWidget::updateCollaborators, dialog, &QDialog::accept);
    connect(picker, &ContactsSelectViewModel::cancelBtnClicked, dialog, &QDialog::reject);
    connect(picker, &ContactsSelectViewModel::okBtnClicked, dialog, [this, picker]() {
        const std::vector<quint64> selected = picker->getSelectedUsers();
        // Looks for an earlier collaborator missing from the new choice. From 1, 2, 3 to 1, 3, 4
        // the user 2 is missing and the question is asked; from 1, 2, 3 to 1, 2, 3, 4 people are
        // only added and it is not.
        const bool removed = std::any_of(m_info->collaborators.begin(), m_info->collaborators.end(), [&](quint64 uid) {
            return std::find(selected.begin(), selected.end(), uid) == selected.end();
        });
        if (removed) {
            // The message box runs its own event loop, in which the form may be deleted; the guard
            // is tested before the signal is emitted on it.
            QPointer<CreateCollectionWidget> self(this);
            const auto answer = ThemeMessageBox<1>::information(
                this, trId("ID_CreateCollection_Collaborator"), trId("ID_CreateCollection_ChangeCollaborators"),
                KivMessageBox::Ok | KivMessageBox::Cancel, KivMessageBox::Ok);
            // Cancel: the picker stays open with the user's choice.
            if (!self || answer != KivMessageBox::Ok)
                return;
        }
        emit updateCollaborators();
    });
    const int result = dialog->exec();
    // The dialog is a child of the form and goes with it, so a null pointer here means that no
    // member may be touched any more.
    if (!dialog)
        return;
    if (result == QDialog::Accepted) {
        // Read while the dialog holding the picker's widget still exists; it is deleted just
        // below.
        m_info->collaborators = picker->getSelectedUsers();
        setDisplayCollaborators();
    }
    delete dialog.data();
}

QString CreateCollectionWidget::getCollaboratorsFormatString()
{
    // The number is that of all collaborators, not of those left out: with five of them, three
    // names are followed by a count of 5.
    return QStringLiteral("...") + trId("ID_CreateCollection_people").arg(m_info->collaborators.size());
}

void CreateCollectionWidget::setDisplayCollaborators()
{
    const std::vector<quint64> &collaborators = m_info->collaborators;
    // Nobody chosen: the row shows a grey invitation instead of names.
    if (collaborators.empty()) {
        MicrolectureFormRows::showElided(m_collaboratorsLabel, trId("ID_CreateCollection_InviteFriendsToCreate"),
                                         MicrolectureFormRows::GreyText);
        return;
    }
    auto *contacts = KivEngine::ContactsEngine::instance();
    QString line;
    // Five collaborators give three names, two give two.
    const size_t shown = std::min(collaborators.size(), size_t(NamesShown));
    for (size_t i = 0; i < shown; ++i) {
        if (const auto user = contacts->userInfo(collaborators[i], 0))
            line += user->displayName;
        else
            qInfo() << "can not find user info:" << collaborators[i];
        // Commas stand between names only: of three, the first two are followed by one.
        if (i + 1 < shown)
            line += QLatin1Char(',');
    }
    if (collaborators.size() > size_t(NamesShown))
        line += getCollaboratorsFormatString();
    MicrolectureFormRows::showElided(m_collaboratorsLabel, line, MicrolectureFormRows::DarkText);
}

// Fits the text into the given number of lines by laying it out at the label's width. The lines
// before the last are copied as they break, and the last takes all the remaining text, shortened
// with an ellipsis if it is too wide. No line breaks are inserted; the label's own word wrap
// breaks the result again.
void CreateCollectionWidget::setLabelElideText(QLabel *label, const QString &text, int lines)
{
    const QFontMetrics metrics(label->font());
    const int width = label->width();
    QTextLayout layout(text, label->font());
    layout.beginLayout();
    QString result;
    int line = 0;
    for (;;) {
        QTextLine textLine = layout.createLine();
        // The text ended before the last permitted line, so it has been copied whole.
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(width);
        if (line == lines - 1) {
            // The last row holds the rest, elided.
            result += metrics.elidedText(text.mid(textLine.textStart()), Qt::ElideRight, width);
            break;
        }
        result += text.mid(textLine.textStart(), textLine.textLength());
        ++line;
    }
    layout.endLayout();
    label->setText(result);
}

// The form filters its own events, so it sees the presses that reach it and not those a child
// control keeps. The press is only observed and goes on to its normal handling.
bool CreateCollectionWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this && event->type() == QEvent::MouseButtonPress && m_nameEdit && m_nameEdit->hasFocus())
        m_nameEdit->clearFocus();
    return QWidget::eventFilter(watched, event);
}
