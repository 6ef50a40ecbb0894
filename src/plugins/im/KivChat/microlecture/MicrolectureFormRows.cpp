/*
 * Builds the widgets shared by the micro-lecture forms and runs the two modal dialogs that edit a
 * cover and a description. One object serves one form: measureTitles comes first, because the row
 * titles are cut and sized to the width it stores. The small builders then return widgets, which
 * mixWidget pairs into rows for the edit area's layout, and layOut puts that area over the button
 * row. Widgets go back to the caller as plain pointers and belong to Qt's parent chain, with the
 * form at its top.
 */
#include "microlecture/MicrolectureFormRows.h"

#include "common/Translate.h"

#include <KivAvatarMaker/MakeAvatarWidget.h>
#include <KivUtils/KivSettings.h>
#include <KivUtils/KivUtils.h>
#include <KivWidgets/KivCustomLineEdit.h>
#include <KivWidgets/KivCustomNormalDialog.h>
#include <KivWidgets/KivProfilePhotoWidget.h>
#include <KivWidgets/KivWordWrapCheckBox.h>
#include <KivWidgets/PopEditWidget.h>

#include <QFile>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

using KivChat::trId;

namespace {

constexpr int MinTitleWidth = 64;
constexpr int TitleExtraWidth = 8;
// A clickable row is 300 wide, and its label (264) and arrow (32) together take 296 of it, so
// widening either one means checking this sum.
constexpr int RowWidth = 300;
constexpr int RowHeight = 30;
constexpr int LabelWidth = 264;
constexpr int LabelLeftMargin = 13;
constexpr int ButtonWidth = 86;

// Works on a copy of the base font, so family and other properties stay as the widget had them and
// only size and weight change.
QFont pointFont(const QFont &base, int pointSize, int weight)
{
    QFont font = base;
    font.setPointSize(pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace

MicrolectureFormRows::MicrolectureFormRows(QWidget *form)
    : m_form(form)
{
}

QStringList MicrolectureFormRows::titles(const QString &fourthRow)
{
    return QStringList{trId("ID_publiclessonedit_Cover"), trId("ID_Name2"), trId("ID_CreateMicrolecture_Description"),
                       fourthRow, trId("ID_CreateMicrolecture_PublicSharing")};
}

// Installs the layout on the form itself. A widget takes one layout only, so this runs once for
// each form; adding the two widgets also makes them children of the form.
void MicrolectureFormRows::layOut(const QString &objectName, QWidget *editArea, QWidget *buttonRow) const
{
    m_form->setObjectName(objectName);
    m_form->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(m_form);
    layout->setObjectName(QStringLiteral("mainLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editArea);
    layout->addWidget(buttonRow);
}

// layout must point to a valid pointer, as it is written without a check. The layout handed out
// belongs to the returned area and goes with it.
QWidget *MicrolectureFormRows::editArea(QVBoxLayout **layout) const
{
    auto *area = new QWidget(m_form);
    area->setObjectName(QStringLiteral("editAreaWidget"));
    // The selector names the object, so the white background stays on the area and does not spread
    // to the rows inside it.
    area->setStyleSheet(QStringLiteral("QWidget#editAreaWidget{background: #FFFFFF;}"));
    auto *rows = new QVBoxLayout(area);
    rows->setObjectName(QStringLiteral("vLayout"));
    rows->setSpacing(0);
    rows->setContentsMargins(30, 20, 30, 0);
    *layout = rows;
    return area;
}

// A resource that cannot be opened gives an empty string, the same as an empty file, so the form
// is then simply unstyled.
QString MicrolectureFormRows::styleSheet(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString MicrolectureFormRows::uiLanguage()
{
    // Cuts a longer code to its first two letters, for example "es_ES" to "es", so the comparisons
    // with "es" and "ar" hold for regional variants too.
    return KivSettings::instance()->getUiLang().left(2);
}

// Call this before any title is built: leftLabel reads the stored width once, and labels made
// earlier keep their old size. With a widest title of 90 pixels the result is 98; with 50 the
// minimum applies and it is 72.
void MicrolectureFormRows::measureTitles(const QStringList &titles)
{
    QLabel measure;
    measure.setFont(pointFont(measure.font(), 13, QFont::Medium));
    // Styled before the metrics are taken, so that a change styleBold makes to the font counts in
    // the measured width.
    KivUtils::styleBold(&measure);
    const QFontMetrics metrics(measure.font());
    int widest = 0;
    for (const QString &title : titles)
        widest = std::max(widest, metrics.horizontalAdvance(title));
    m_titleWidth = std::max(widest, MinTitleWidth) + TitleExtraWidth;
}

QLabel *MicrolectureFormRows::leftLabel(const QString &text) const
{
    auto *label = new QLabel(m_form);
    label->setObjectName(QStringLiteral("leftLabel"));
    label->setFont(pointFont(label->font(), 13, QFont::Normal));
    KivUtils::styleBold(label);
    // A fixed size for each title makes the fields to its right start at the same x position in
    // row after row.
    label->setFixedSize(m_titleWidth, RowHeight);
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, m_titleWidth));
    label->setEnabled(false);
    // Titles are elided above, so with "es" the tool tip is where the full text can still be read.
    const QString language = uiLanguage();
    if (language == QLatin1String("es"))
        label->setToolTip(text);
    else if (language == QLatin1String("ar"))
        label->setAlignment(Qt::AlignRight);
    return label;
}

QWidget *MicrolectureFormRows::topTitle(const QString &text) const
{
    // Made without a parent; it gets one when the caller adds it to a layout, usually through
    // mixWidget. The stretch below the title takes the spare height and keeps the title at the
    // top.
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(leftLabel(text));
    layout->addStretch();
    return column;
}

// Both widgets become children of the new row, which itself has no parent until it is added to a
// layout. The stretch keeps the pair together at the leading edge, and the optional spacer holds
// 10 pixels free after it.
QWidget *MicrolectureFormRows::mixWidget(QWidget *left, QWidget *right, bool addSpacer)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(left);
    layout->addWidget(right);
    layout->addStretch();
    if (addSpacer)
        layout->addSpacerItem(new QSpacerItem(10, 1));
    return row;
}

KivProfilePhotoWidget *MicrolectureFormRows::coverPicture(const QPixmap &cover, const QString &defaultCover) const
{
    auto *picture = new KivProfilePhotoWidget(m_form);
    picture->setCurrentImageSize(QSize(64, 36));
    // A null cover is shown as the default picture only on screen; the caller's cover stays null,
    // so it can still tell that none was chosen.
    if (cover.isNull())
        picture->setCurrentPixmap(QPixmap(defaultCover), true);
    else
        picture->setCurrentPixmap(cover, true);
    return picture;
}

KivCustomLineEdit *MicrolectureFormRows::nameField(const QString &objectName, const QString &placeholder,
                                                   const QString &name) const
{
    auto *field = new KivCustomLineEdit(m_form);
    field->setObjectName(objectName);
    field->setButtonIcon(QStringLiteral(":/image/CourseLessonNameClose.svg"));
    field->setButtonSize(QSize(16, 16));
    field->setMaxLength(NameMaxLength);
    field->setPlaceholderText(placeholder);
    field->setFixedSize(RowWidth, RowHeight);
    field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The button's state is set here by hand, because no one is connected to textChanged yet when
    // the first text goes in.
    if (!name.isEmpty()) {
        field->setRightButtonEnabel(true);
        field->setText(name);
    } else {
        field->setRightButtonEnabel(false);
    }
    // Setting a text leaves the cursor at its end, which would scroll a long name; position 0
    // shows its beginning.
    field->setCursorPosition(0);
    return field;
}

MicrolectureFormRows::OpeningRows
MicrolectureFormRows::addOpeningRows(QVBoxLayout *layout, const OpeningTexts &texts, const QPixmap &cover,
                                     const QString &name, const QString &brief, const std::function<void()> &onCover,
                                     const std::function<void(bool)> &named, const std::function<void()> &onBrief) const
{
    OpeningRows rows;
    rows.cover = coverPicture(cover, texts.defaultCover);
    // The form is the receiver, so the connection ends with it. The three callbacks are copied
    // into their connections and may outlive the caller's objects, but each must hold a function,
    // since calling an empty std::function throws.
    QObject::connect(rows.cover, &KivProfilePhotoWidget::clickedImage, m_form, onCover);
    layout->addWidget(mixWidget(leftLabel(trId("ID_publiclessonedit_Cover")), rows.cover, false));
    layout->addSpacing(7);

    KivCustomLineEdit *field = nameField(texts.nameObject, texts.namePlaceholder, name);
    rows.name = field;
    // Connected after nameField has filled in the first name, so named does not run for that one,
    // only for later changes. The captured field is also the sender, so it exists whenever the
    // lambda runs.
    QObject::connect(field, &QLineEdit::textChanged, m_form, [field, named](const QString &text) {
        // Blanks alone are no name: "  " reports false and disables the clear button, while " a"
        // reports true.
        const bool hasName = !text.trimmed().isEmpty();
        named(hasName);
        field->setRightButtonEnabel(hasName);
    });
    layout->addWidget(mixWidget(leftLabel(trId("ID_Name2")), field, false));
    layout->addSpacing(12);

    // clickableRow leaves its label empty and hands it back through rows.description, so showText
    // has to come after it.
    QWidget *briefRow = clickableRow(QStringLiteral("brifEditWidget"), &rows.description, onBrief);
    showText(rows.description, brief, texts.briefPlaceholder);
    layout->addWidget(mixWidget(leftLabel(trId("ID_CreateMicrolecture_Description")), briefRow, false));
    layout->addSpacing(12);
    return rows;
}

QPushButton *MicrolectureFormRows::clickableRow(const QString &objectName, QLabel **label,
                                                const std::function<void()> &onClick) const
{
    auto *row = new QPushButton(m_form);
    row->setObjectName(objectName);
    row->setFixedSize(RowWidth, RowHeight);
    row->setCursor(Qt::PointingHandCursor);
    // The label does not take mouse presses, so a click on the text goes through to the row button
    // beneath it.
    auto *text = new QLabel(row);
    text->setObjectName(QStringLiteral("descLabel"));
    text->setFont(pointFont(text->font(), 12, QFont::Normal));
    text->setContentsMargins(LabelLeftMargin, 0, 0, 0);
    text->setFixedSize(LabelWidth, RowHeight);
    auto *arrow = new QPushButton(row);
    arrow->setObjectName(QStringLiteral("idDescBtn"));
    arrow->setFixedSize(32, 12);
    arrow->setLayoutDirection(Qt::RightToLeft);
    arrow->setIcon(QIcon(QStringLiteral(":/im/images/userinfo/right_arrow_hover.png")));
    arrow->setIconSize(QSize(12, 12));
    arrow->setFlat(true);
    arrow->setCursor(Qt::PointingHandCursor);
    arrow->setStyleSheet(QStringLiteral("QPushButton#idDescBtn{border: none;}"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(text);
    layout->addStretch();
    layout->addWidget(arrow, 2);
    QObject::connect(row, &QPushButton::clicked, m_form, onClick);
    // The arrow is a button of its own and keeps the clicks it gets. Without this second
    // connection a click on it would do nothing, and one click never reaches both.
    QObject::connect(arrow, &QPushButton::clicked, m_form, onClick);
    *label = text;
    return row;
}

void MicrolectureFormRows::showText(QLabel *label, const QString &text, const QString &placeholder)
{
    // The placeholder is shown as ordinary label text, so the label's text cannot tell whether a
    // description exists; the caller has to keep the description itself.
    if (text.isEmpty())
        showElided(label, placeholder, GreyText);
    else
        showElided(label, text, DarkText);
}

void MicrolectureFormRows::showElided(QLabel *label, const QString &text, const char *colour)
{
    label->setStyleSheet(QLatin1String(colour));
    // Only the shortened text is stored in the label, so reading it back may give an ellipsis
    // instead of the full words. The width comes from ElideWidth, not from the label's current
    // size.
    label->setText(QFontMetrics(label->font()).elidedText(text, Qt::ElideRight, ElideWidth));
}

QWidget *MicrolectureFormRows::sharingRow(const QString &title, bool checked, KivWordWrapCheckBox **box) const
{
    // Title and box each sit in a column with a stretch below, so a box text wrapping to two lines
    // grows downwards and the first lines stay level.
    QLabel *titleLabel = leftLabel(title);
    auto *titleColumn = new QWidget;
    auto *titleLayout = new QVBoxLayout(titleColumn);
    titleLayout->addWidget(titleLabel);
    titleLayout->addStretch();

    auto *check = new KivWordWrapCheckBox(m_form);
    check->setObjectName(QStringLiteral("checkBox"));
    check->setChecked(checked);
    check->setRowCount(2);
    check->setFixedWidth(RowWidth);
    check->setText(trId("ID_CreateMicrolecture_AfterOpeningCanShareTheMicrolectureWithOthers"));
    auto *checkColumn = new QWidget;
    auto *checkLayout = new QVBoxLayout(checkColumn);
    checkLayout->addWidget(check);
    checkLayout->addStretch();

    // The box's first row level with the title's text.
    const int d = (titleLabel->height() - QFontMetrics(titleLabel->font()).height()) / 2;
    // With a label height of 30 and a font height of 18, d is 6. With "ar" leftLabel's AlignRight
    // replaces the default vertical centring, so the title's text starts at the label's top and
    // both columns move down by 6. Otherwise the title is centred already, and only the box moves,
    // by 8.
    if (uiLanguage() == QLatin1String("ar")) {
        titleLayout->setContentsMargins(0, d, 0, 0);
        checkLayout->setContentsMargins(0, d, 0, 0);
    } else {
        titleLayout->setContentsMargins(0, 0, 0, 0);
        checkLayout->setContentsMargins(0, d + 2, 0, 0);
    }
    *box = check;
    return mixWidget(titleColumn, checkColumn, false);
}

// Both out pointers are written without a check. The buttons are not connected here; the caller
// gives them their actions.
QWidget *MicrolectureFormRows::buttonRow(const QString &first, const QString &second, QPushButton **firstButton,
                                         QPushButton **secondButton) const
{
    auto *row = new QWidget(m_form);
    auto *layout = new QHBoxLayout(row);
    layout->setSpacing(10);
    layout->setContentsMargins(0, 20, 20, 10);
    auto *ok = new QPushButton(first, row);
    ok->setObjectName(QStringLiteral("okBtn"));
    ok->setFixedSize(ButtonWidth, RowHeight);
    auto *cancel = new QPushButton(second, row);
    cancel->setObjectName(QStringLiteral("cancelBtn"));
    cancel->setFixedSize(ButtonWidth, RowHeight);
    layout->addStretch();
    layout->addWidget(ok);
    layout->addWidget(cancel);
    *firstButton = ok;
    *secondButton = cancel;
    return row;
}

// Blocks in a nested event loop until the dialog closes. The maker handed to accepted is valid
// only during that call, so the callback has to copy out what it needs.
void MicrolectureFormRows::runCoverDialog(const QPixmap &cover, bool giveNullCover,
                                          const std::function<void(MakeAvatarWidget &)> &accepted) const
{
    auto *maker = new MakeAvatarWidget(nullptr, 3);
    // Leaving setCover out is a case of its own: with a null cover and giveNullCover unset, the
    // maker keeps the state it was built with.
    if (giveNullCover || !cover.isNull())
        maker->setCover(cover);
    // On the heap: the form (its parent) may go while it runs.
    QPointer<KivCustomNormalDialog> dialog = new KivCustomNormalDialog(m_form);
    dialog->setTitleTextFontSize(16);
    dialog->setCenterWidget(maker, true);
    dialog->setTitleText(trId("ID_CreateMicrolecture_SetCover"));
    dialog->setFixedSize(628, 595);
    QObject::connect(maker, &MakeAvatarWidget::clickBtnOk, dialog, &QDialog::accept);
    QObject::connect(maker, &MakeAvatarWidget::clickBtnCancel, dialog, &QDialog::reject);
    const int result = dialog->exec();
    // The pointer turns null when the dialog was destroyed with its form during exec. The maker
    // and this object may be gone as well then, so nothing more is touched.
    if (!dialog)
        return;
    if (result == QDialog::Accepted)
        accepted(*maker);
    // Deleted after accepted has run, since the maker is shown inside the dialog. If the callback
    // itself led to the dialog's end, the guarded pointer is null and the delete does nothing.
    delete dialog.data();
}

// The editor starts from brief, and brief is written only on confirmation. A cancelled dialog, or
// one destroyed with its form, returns false and leaves it untouched.
bool MicrolectureFormRows::runBriefDialog(QString &brief) const
{
    auto *editor = new PopEditWidget(brief, nullptr);
    editor->setMaxLength(BriefMaxLength);
    editor->setReadOnly(false);
    QPointer<KivCustomNormalDialog> dialog = new KivCustomNormalDialog(2, m_form);
    dialog->setTitleText(trId("ID_CreateMicrolecture_Description"));
    dialog->setCenterWidget(editor, true);
    dialog->setCurrentFixSize(QSize(400, 210));
    QObject::connect(editor, &PopEditWidget::ok, dialog, &QDialog::accept);
    const int result = dialog->exec();
    if (!dialog)
        return false;
    const bool confirmed = result == QDialog::Accepted;
    // The text is read before the dialog is deleted, while the editor in it still exists.
    if (confirmed)
        brief = editor->text();
    delete dialog.data();
    return confirmed;
}
