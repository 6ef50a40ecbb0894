/*
 * Pairs a textless check box with a wrapping label. Clicks on the label and calls to click() both
 * go through the inner box's click(), so the box's state and the clicked signal have a single
 * source.
 */
#include "KivWordWrapCheckBox.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

// The text beside the box; a click on it toggles the box, as on a plain check box.
class ClickLabel : public QLabel
{
public:
    ClickLabel(KivWordWrapCheckBox *box, QWidget *parent)
        : QLabel(parent)
        , m_box(box)
    {
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_box->click();
    }

private:
    KivWordWrapCheckBox *m_box;
};

} // namespace

KivWordWrapCheckBox::KivWordWrapCheckBox(QWidget *parent)
    : QWidget(parent)
{
    m_box = new QCheckBox(this);
    m_label = new ClickLabel(this, this);
    m_label->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_box, 0, Qt::AlignTop);
    layout->addWidget(m_label, 1);
    // Forwards clicked, not toggled, so setChecked from code changes the state without emitting
    // clicked.
    connect(m_box, &QCheckBox::clicked, this, &KivWordWrapCheckBox::clicked);
}

void KivWordWrapCheckBox::setText(const QString &text)
{
    m_label->setText(text);
    // The tooltip holds the full text, since rows beyond the height limit are cut off.
    m_label->setToolTip(text);
}

QString KivWordWrapCheckBox::text() const
{
    return m_label->text();
}

void KivWordWrapCheckBox::setRowCount(int rows)
{
    m_rows = qMax(1, rows);
    // With a line spacing of 16 and 2 rows the limit is 32 pixels. It uses the label's font at
    // this moment, so call again after a font change.
    m_label->setMaximumHeight(QFontMetrics(m_label->font()).lineSpacing() * m_rows);
}

bool KivWordWrapCheckBox::isChecked() const
{
    return m_box->isChecked();
}

void KivWordWrapCheckBox::setChecked(bool checked)
{
    m_box->setChecked(checked);
}

void KivWordWrapCheckBox::click()
{
    m_box->click();
}
