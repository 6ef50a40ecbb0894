/*
 * Lays out a small modal form with a name field, a member field and two buttons, and keeps the
 * choice of members between openings of the picker. A click on the member field runs the picker;
 * on acceptance its result goes into m_members and m_releaseToAll, and showSummary() turns these
 * into the field's text. The buttons only emit clickBtnOk() and clickBtnCancel(): the form neither
 * closes itself nor checks that anyone was chosen. Whoever receives these signals reads the
 * getters.
 */
#include "CreateTmpClassroomWidget.h"

#include "composer/CustomCombox.h"
#include "composer/MentionsModel.h"

#include <KivCommon/ContactsSelectViewModel.h>
#include <KivContactsEngine/ContactsEngine.h>
#include <KivCoreEngine/CoreEngine.h>
#include <KivUtils/GlobalStyle.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivBaseLineEdit.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivSearchLineEdit.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtDebug>

#include <algorithm>

using namespace KivEngine;

namespace {

constexpr int PickerModel = 4;
constexpr int PickerDialogType = 5;
const QSize PickerMinimumSize(688, 568);
const QSize ButtonSize(88, 32);
// The room of the member field's right-hand text.
constexpr int RightTextRoom = 90;

// Wraps one widget in a row with equal side margins; a null widget gives an empty row to fill
// later. The layout has no parent here, so the caller must add it to another layout, which then
// owns it.
QHBoxLayout *row(QWidget *widget, int margin)
{
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(margin, 0, margin, 0);
    layout->setSpacing(0);
    if (widget)
        layout->addWidget(widget);
    return layout;
}

QPushButton *formButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setFixedSize(ButtonSize);
    GlobalStyle::getInstance()->applyCurrentFontSize(button, 14, QFont::Normal);
    return button;
}

} // namespace

CreateTmpClassroomWidget::CreateTmpClassroomWidget(const ClusterID &cid, int classroomTimeLength, QWidget *parent)
    : QWidget(parent)
    , m_clusterID(cid)
    , m_classroomTimeLength(classroomTimeLength)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setAttribute(Qt::WA_TranslucentBackground);
    // While the form is open as a window, the application's other windows take no input, so the
    // conversation cannot be used behind it.
    setWindowModality(Qt::ApplicationModal);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(GlobalStyle::imStyleSheet());
    auto *style = GlobalStyle::getInstance();

    m_nameEdit = new KivSearchLineEdit(this);
    m_nameEdit->setAccessibleName(QStringLiteral("tmpClassroomName"));
    m_nameEdit->setFixedHeight(48);
    m_nameEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_nameEdit->setPlaceholderIcon(QString(), QSize(14, 14));
    m_nameEdit->setText(getTitleText());
    m_nameEdit->setPlaceholderText(tr("ID_ChatSend_TemporaryClassroomName"));
    m_nameEdit->setPlaceholderColor(QColor(0x8D, 0x9A, 0xA9));
    m_nameEdit->setFocusPolicy(Qt::ClickFocus);
    // Comes after setText(): QLineEdit cuts text that is already there to the new limit, so a long
    // translated default name is shortened as well.
    m_nameEdit->setMaxLength(NameMaxLength);
    m_nameEdit->setObjectName(QStringLiteral("IM_Normal"));
    m_nameEdit->setProperty("haveSearchIcon", true);
    style->applyCurrentFontSize(m_nameEdit, 14, QFont::Normal);

    auto *releaseTo = new QLabel(tr("ID_ChatSend_ReleaseTo"), this);
    releaseTo->setStyleSheet(
        QStringLiteral("QLabel{color: rgb(51, 51, 51); font-weight: 500; font-size: 14px;}"));

    m_memberBox = new CustomCombox(this);
    m_memberBox->setAccessibleName(QStringLiteral("tmpClassroomMembers"));
    m_memberBox->setFixedHeight(50);
    m_memberBox->setObjectName(QStringLiteral("IM_RightArrow"));
    m_memberBox->setEditable(true);
    m_memberEdit = new KivBaseLineEdit(m_memberBox);
    m_memberBox->setLineEdit(m_memberEdit);
    // The user cannot type here; after the initial prompt, the text comes from showSummary()
    // alone.
    m_memberEdit->setReadOnly(true);
    m_memberEdit->setObjectName(QStringLiteral("IM_Normal"));
    style->applyCurrentFontSize(m_memberEdit, 14, QFont::Normal);
    m_memberEdit->setRightText(tr("ID_Add"));
    m_memberEdit->setText(tr("ID_ChatSend_JoinObject"));
    m_memberEdit->setStyleSheet(QStringLiteral("color: rgb(51, 51, 51);"));
    // The line edit covers most of the box and receives the mouse presses there itself, so the
    // click signals of both are needed for the whole field to open the picker.
    connect(m_memberBox, &CustomCombox::clicked, this, &CreateTmpClassroomWidget::createContactsSelectWidget);
    connect(m_memberEdit, &KivBaseLineEdit::clicked, this, &CreateTmpClassroomWidget::createContactsSelectWidget);
    // Connected after the prompt text is set, so the prompt keeps its dark colour. The first
    // summary that differs from it turns the text green, and an empty summary turns it dark again.
    connect(m_memberEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_memberEdit->setStyleSheet(text.isEmpty() ? QStringLiteral("color: #1C1F25;")
                                                   : QStringLiteral("color: #009265;"));
    });

    auto *line = new QLabel(this);
    line->setObjectName(QStringLiteral("IM_SpliteLine"));
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_btnCreate = formButton(tr("ID_Create"), "IM_GreenBgWhiteText_Button", this);
    m_btnCreate->setAccessibleName(QStringLiteral("btnCreate"));
    m_btnCancel = formButton(tr("ID_Cancel"), "IM_WhiteBgBlackText_Button", this);
    m_btnCancel->setAccessibleName(QStringLiteral("btnCancel"));
    connect(m_btnCreate, &QPushButton::clicked, this, &CreateTmpClassroomWidget::clickBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CreateTmpClassroomWidget::clickBtnCancel);
    // The default name was set first: Create starts enabled.
    connect(m_nameEdit, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_btnCreate->setEnabled(!text.simplified().isEmpty()); });

    auto *buttons = row(nullptr, 0);
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    buttons->addSpacing(8);
    buttons->addWidget(m_btnCreate);
    buttons->addSpacing(24);

    // Installing the layout on the form also gives the nested rows their owner and the widgets in
    // them their geometry.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 7);
    layout->setSpacing(0);
    layout->addLayout(row(m_nameEdit, 24));
    layout->addSpacing(24);
    layout->addLayout(row(releaseTo, 24));
    layout->addSpacing(0);
    layout->addLayout(row(m_memberBox, 24));
    layout->addSpacing(24);
    layout->addWidget(line);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    layout->addSpacing(5);
}

void CreateTmpClassroomWidget::setModeInfo(int mode, const TmpClassroomModeInfo &info)
{
    Q_UNUSED(mode)
    Q_UNUSED(info)
}

QString CreateTmpClassroomWidget::getTitleText() const
{
    // Integer division drops the odd seconds: a length of 2700 gives 45, 2759 gives 45 too, and
    // anything from 0 to 59 gives 0.
    return tr("ID_ChatSend_TemporaryClassDefauleName").arg(m_classroomTimeLength / 60);
}

QString CreateTmpClassroomWidget::getClassroomName() const
{
    // simplified() trims the ends and joins inner runs of white space into one space, so "  Maths
    // A " becomes "Maths A". Create is enabled by the same measure, which means a name of spaces
    // alone counts as empty.
    return m_nameEdit->text().simplified();
}

// Blocks in the dialog's own event loop until the user decides. Cancelling leaves the earlier
// members, the everyone flag and the shown text as they were. With no conversation record, or one
// that is not valid for the user, the click does nothing.
void CreateTmpClassroomWidget::createContactsSelectWidget()
{
    const quint64 me = CoreEngine::instance()->myUid();
    const ClusterInfoPtr info = ContactsEngine::instance()->clusterInfo(m_clusterID, false);
    if (!info || !info->isValid(me))
        return;
    ContactsSelectViewModel *tool =
        ContactsSelectViewModel::createContactsSelectTool(PickerModel, QString(), nullptr, false);
    QWidget *picker = tool->getContactsSelectWidget();
    picker->setMinimumSize(PickerMinimumSize);
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Everyone is chosen by whoever may mention everyone here: the owner and the teachers.
    tool->setAllowSelectAll(MentionsModel::canMentionEveryone(m_clusterID));
    std::vector<quint64> candidates = info->vaildMmembersUID();
    // remove() only moves the kept ids to the front; erase() then cuts the leftover tail. With the
    // user as 3, the list 7, 3, 9 becomes 7, 9.
    candidates.erase(std::remove(candidates.begin(), candidates.end(), me), candidates.end());
    tool->setSingleCourseId(m_clusterID.id());
    tool->setSingleUsers(candidates, m_clusterID);
    // The last accepted choice is handed back in, so reopening the picker continues from it
    // instead of starting empty.
    tool->setCheckedSingleUsers(m_members);
    tool->setCheckedSelectAll(m_releaseToAll);
    tool->setMaxChecked(MaxMembers);

    KivCustomNormalDialog dialog(true, PickerDialogType, this);
    dialog.setWindowFlag(Qt::Window, true);
    dialog.setCenterWidget(picker, true);
    dialog.setTitleText(tr("ID_ChatSend_SelectMembers"));
    // The picker brings its own OK and Cancel; these two connections are what makes them end
    // exec() with the matching result.
    connect(tool, &ContactsSelectViewModel::okBtnClicked, &dialog, &QDialog::accept);
    connect(tool, &ContactsSelectViewModel::cancelBtnClicked, &dialog, &QDialog::reject);
    if (dialog.exec() == QDialog::Accepted) {
        m_releaseToAll = tool->isSelectedAll();
        m_members = tool->getSelectedUsers();
        showSummary();
    }
    // Runs for both outcomes, and only after the selection has been read above.
    tool->clearSingleUsers();
}

// Builds one line such as "@Ann@Bob" and shortens it to fit the field. The text is only for
// display: the choice itself stays in m_members and m_releaseToAll.
void CreateTmpClassroomWidget::showSummary()
{
    QString summary;
    int named = 0;
    if (m_releaseToAll) {
        summary = QLatin1Char('@') + tr("ID_All_People");
    } else {
        qInfo() << "get cluster member nickname, cid" << m_clusterID.id() << "members:" << m_members;
        // A std::map is walked in ascending key order, so the names do not follow the order in
        // which the members were picked.
        const std::map<quint64, QString> names =
            ContactsEngine::instance()->memberDisplayNames(m_clusterID, m_members, std::nullopt, false, false, false,
                                                           false, false);
        for (const auto &name : names) {
            summary += QLatin1Char('@') + name.second;
            ++named;
        }
    }
    // Measured once, at the field's present width: a field 400 px wide leaves 310 px for the
    // names. A later resize does not compute the text again.
    const int room = m_memberEdit->width() - RightTextRoom;
    QString shown = KivUtilsHelper::limitString(m_memberEdit->fontMetrics(), summary, room);
    // A difference means that the text was cut. The number added is that of all names in the
    // summary, not of the hidden ones: with twelve chosen and three visible it is 12.
    if (shown != summary)
        shown += tr("ID_LMS_EtcSixPeople").arg(named);
    m_memberEdit->setText(shown);
}

void CreateTmpClassroomWidget::paintEvent(QPaintEvent *event)
{
    // The window's background is translucent, so the form's own surface has to be drawn here,
    // through the shared style helper, beneath the child widgets.
    QWidget::paintEvent(event);
    QPainter painter(this);
    GlobalStyle::getInstance()->applyWidgetPainter(&painter, this);
}
