/*
 * Stacks a title bar over a centre widget in one vertical layout, which every constructor sets up
 * through build. With a caller's title bar, the kit's labels and title row stay null, and the
 * setters that work on them do nothing to that bar. The title is also kept as the window title, so
 * it reads back in both cases, while a subtitle is kept only in the kit's own label.
 */
#include "KivCustomNormalDialog.h"

#include "KivModal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

KivCustomNormalDialog::KivCustomNormalDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    build(nullptr);
}

KivCustomNormalDialog::KivCustomNormalDialog(int dialogType, QWidget *parent, Qt::WindowFlags flags,
                                             QWidget *titleBar, bool flag)
    : QDialog(parent, flags)
    , m_dialogType(dialogType)
{
    Q_UNUSED(flag)
    build(titleBar);
}

KivCustomNormalDialog::KivCustomNormalDialog(bool flag, int dialogType, QWidget *parent, Qt::WindowFlags flags,
                                             QWidget *titleBar)
    : QDialog(parent, flags)
    , m_dialogType(dialogType)
{
    Q_UNUSED(flag)
    build(titleBar);
}

void KivCustomNormalDialog::build(QWidget *titleBar)
{
    setModal(true);
    // The type selector keeps the white background from being applied to child widgets of other
    // classes.
    setStyleSheet(QStringLiteral("KivCustomNormalDialog{background: #FFFFFF;}"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (titleBar) {
        // Adding the bar to the layout makes it a child of the dialog, which then deletes it along
        // with itself.
        m_layout->addWidget(titleBar);
        return;
    }
    auto *bar = new QWidget(this);
    bar->setFixedHeight(48);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 12, 0);
    m_titleRow = row;
    m_title = new QLabel(bar);
    m_title->setStyleSheet(QStringLiteral("QLabel{color: #232323; font-size: 16px;}"));
    m_subTitle = new QLabel(bar);
    m_subTitle->setStyleSheet(QStringLiteral("QLabel{color: #8A8A8A; font-size: 12px;}"));
    m_subTitle->hide();
    auto *close = new QPushButton(QStringLiteral("\u00D7"), bar);
    close->setAccessibleName(QStringLiteral("btnDialogClose"));
    close->setFixedSize(24, 24);
    close->setFlat(true);
    // Closing by this button counts as a rejection, just like onRejectBtnClicked.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_title);
    row->addWidget(m_subTitle);
    row->addStretch();
    row->addWidget(close);
    m_layout->addWidget(bar);
}

void KivCustomNormalDialog::setCenterWidget(QWidget *widget, bool takeOver)
{
    // The earlier widget only leaves the layout. It is neither hidden nor deleted, so it stays
    // with its parent and the caller has to deal with it.
    if (m_center)
        m_layout->removeWidget(m_center);
    m_center = widget;
    if (!widget)
        return;
    if (takeOver)
        widget->setParent(this);
    // The stretch of 1 gives the centre widget the height left over by the title bar, so a taller
    // dialog does not spread the bar.
    m_layout->addWidget(widget, 1);
}

void KivCustomNormalDialog::setTitleText(const QString &text)
{
    // Set even without a title label, since titleText reads the window title.
    setWindowTitle(text);
    if (m_title)
        m_title->setText(text);
}

QString KivCustomNormalDialog::titleText() const
{
    return windowTitle();
}

void KivCustomNormalDialog::setSubTitleText(const QString &text)
{
    if (!m_subTitle)
        return;
    m_subTitle->setText(text);
    // An empty subtitle hides its label, so it takes no room in the row.
    m_subTitle->setVisible(!text.isEmpty());
}

QString KivCustomNormalDialog::subTitleText() const
{
    return m_subTitle ? m_subTitle->text() : QString();
}

void KivCustomNormalDialog::setTitleTextFontSize(int pixelSize)
{
    // This replaces the label's whole style sheet, so the colour has to be repeated here to
    // survive a change of size.
    if (m_title)
        m_title->setStyleSheet(QStringLiteral("QLabel{color: #232323; font-size: %1px;}").arg(pixelSize));
}

int KivCustomNormalDialog::exec()
{
    return KivModal::exec(this);
}

void KivCustomNormalDialog::setCurrentMargin(const QMargins &margins)
{
    m_layout->setContentsMargins(margins);
}

void KivCustomNormalDialog::setCurrentTitleMargin(const QMargins &margins)
{
    if (m_titleRow)
        m_titleRow->setContentsMargins(margins);
}
