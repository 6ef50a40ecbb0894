/*
 * Builds a dialog from a title, a text, optional extra content and a set of standard buttons, and
 * reports the answer as a StandardButton value. A click stores its button in m_clicked and calls
 * done with the button's value, so the dialog result and the argument of buttonClicked are the
 * same number. exec and open clear m_clicked and hand the dialog to KivModal, which runs it or
 * lets an installed answer respond.
 */
#include "KivMessageBox.h"

#include "KivModal.h"

#include <KivUtils/TextIds.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Callers pass these values to code written against QMessageBox; keep them equal.
static_assert(int(KivMessageBox::Ok) == int(QMessageBox::Ok), "button values follow QMessageBox");
static_assert(int(KivMessageBox::Yes) == int(QMessageBox::Yes), "button values follow QMessageBox");
static_assert(int(KivMessageBox::No) == int(QMessageBox::No), "button values follow QMessageBox");
static_assert(int(KivMessageBox::Cancel) == int(QMessageBox::Cancel), "button values follow QMessageBox");
static_assert(int(KivMessageBox::Close) == int(QMessageBox::Close), "button values follow QMessageBox");
static_assert(int(KivMessageBox::RestoreDefaults) == int(QMessageBox::RestoreDefaults),
              "button values follow QMessageBox");

// Pairs a button with the id of its label. The id is translated when the button is created, not
// here.
struct ButtonText
{
    KivMessageBox::StandardButton button;
    const char *id;
};

// A flag without an entry here gets no button. The order of entries is not the order on screen:
// the row follows m_buttons, which QMap sorts by value, so Ok (0x400) comes before Cancel
// (0x400000).
const ButtonText buttonTexts[] = {
    {KivMessageBox::Ok, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Ok")},
    {KivMessageBox::Save, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Save")},
    {KivMessageBox::SaveAll, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_SaveAll")},
    {KivMessageBox::Open, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Open")},
    {KivMessageBox::Yes, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Yes")},
    {KivMessageBox::YesToAll, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_YesToAll")},
    {KivMessageBox::No, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_No")},
    {KivMessageBox::NoToAll, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_NoToAll")},
    {KivMessageBox::Abort, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Abort")},
    {KivMessageBox::Retry, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Retry")},
    {KivMessageBox::Ignore, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Ignore")},
    {KivMessageBox::Close, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Close")},
    {KivMessageBox::Cancel, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Cancel")},
    {KivMessageBox::Discard, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Discard")},
    {KivMessageBox::Help, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Help")},
    {KivMessageBox::Apply, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Apply")},
    {KivMessageBox::Reset, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_Reset")},
    {KivMessageBox::RestoreDefaults, QT_TRANSLATE_NOOP("KivMessageBox", "ID_MessageBox_RestoreDefaults")},
};

// The selectors rely on the class name and on the object names set in the constructor; renaming
// one of these silently drops its rule.
const char kivThemeStyle[] = "KivMessageBox { background: #FFFFFF; }"
                             "QLabel#titleLabel { font-size: 16px; font-weight: bold; color: #333333; }"
                             "QLabel#textLabel { font-size: 14px; color: #666666; }"
                             "QPushButton { min-width: 80px; min-height: 30px; border: 1px solid #DDDDDD;"
                             " border-radius: 4px; background: #FFFFFF; color: #333333; }"
                             "QPushButton:default { border: none; background: #3A8BFF; color: #FFFFFF; }";

} // namespace

KivMessageBox::KivMessageBox(QWidget *parent, Theme theme, const QString &title, const QString &text,
                             StandardButtons buttons, StandardButton defaultButton,
                             QSharedPointer<CustomMessageBoxPod> pod)
    : QDialog(parent)
    , m_theme(theme)
    , m_pod(std::move(pod))
{
    setObjectName(QStringLiteral("KivMessageBox"));
    if (m_theme == KivTheme)
        setStyleSheet(QString::fromLatin1(kivThemeStyle));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(16);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    layout->addWidget(m_titleLabel);

    m_textLabel = new QLabel(this);
    m_textLabel->setObjectName(QStringLiteral("textLabel"));
    m_textLabel->setTextFormat(Qt::AutoText);
    m_textLabel->setWordWrap(true);
    m_textLabel->setMinimumWidth(280);
    layout->addWidget(m_textLabel);

    // Adding the content to the layout makes it a child of the box, so it is deleted with the box.
    // Content deleted earlier reads as null and is left out.
    if (m_pod && m_pod->content)
        layout->addWidget(m_pod->content);
    if (m_pod && !m_pod->checkBoxText.isEmpty()) {
        m_checkBox = new QCheckBox(m_pod->checkBoxText, this);
        m_checkBox->setObjectName(QStringLiteral("checkBox"));
        m_checkBox->setChecked(m_pod->checked);
        // The box holds its own share of the pod, so this write is valid even if the caller has
        // dropped its pointer.
        connect(m_checkBox, &QCheckBox::toggled, this, [this](bool on) { m_pod->checked = on; });
        layout->addWidget(m_checkBox);
    }

    // The buttons must exist before the default is chosen, because both the row and the default
    // are taken from m_buttons.
    addButtons(buttons);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : qAsConst(m_buttons))
        row->addWidget(b);
    layout->addLayout(row);

    // Enter presses the given default button, or the first one when none was given.
    m_defaultButton = m_buttons.contains(defaultButton) ? defaultButton
        : m_buttons.isEmpty()                           ? NoButton
                                                        : m_buttons.firstKey();
    // For Yes and No without a given default, the first key is Yes, as 0x4000 is below 0x10000. A
    // box without buttons has NoButton here, for which button() returns null.
    if (QPushButton *b = button(m_defaultButton)) {
        b->setDefault(true);
        b->setFocus();
    }

    setTitle(title);
    setText(text);
    // The answer may travel queued, or be watched by a spy.
    qRegisterMetaType<KivMessageBox::StandardButton>("KivMessageBox::StandardButton");
    // QDialog::Rejected is 0, the same as NoButton, so a box closed with Escape reports NoButton
    // without a case of its own.
    connect(this, &QDialog::finished, this, [this](int result) { emit buttonClicked(StandardButton(result)); });
}

KivMessageBox::~KivMessageBox() = default;

QString KivMessageBox::title() const
{
    return m_titleLabel->text();
}

void KivMessageBox::setTitle(const QString &title)
{
    setWindowTitle(title);
    m_titleLabel->setText(title);
    // A hidden label takes no room in the layout, so a box without a title shows no gap above the
    // text.
    m_titleLabel->setVisible(!title.isEmpty());
}

QString KivMessageBox::text() const
{
    return m_textLabel->text();
}

void KivMessageBox::setText(const QString &text)
{
    m_textLabel->setText(text);
}

KivMessageBox::StandardButtons KivMessageBox::standardButtons() const
{
    // Put together from the buttons that were created, so a requested flag without a table entry
    // is missing here.
    StandardButtons result;
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it)
        result |= it.key();
    return result;
}

QPushButton *KivMessageBox::button(StandardButton which) const
{
    return m_buttons.value(which, nullptr);
}

KivMessageBox::StandardButton KivMessageBox::standardButton(const QAbstractButton *button) const
{
    // Compares pointers, so a relabelled button is still found; null or a button from elsewhere
    // gives NoButton.
    for (auto it = m_buttons.cbegin(); it != m_buttons.cend(); ++it) {
        if (it.value() == button)
            return it.key();
    }
    return NoButton;
}

QString KivMessageBox::logLine(const QString &title, const QString &text)
{
    // A text without a known id is described by its length alone: 12 unknown characters become "a
    // text of 12 characters".
    const auto named = [](const QString &shown) {
        const QString id = KivUtils::textIdOf(shown);
        return id.isEmpty() ? QStringLiteral("a text of %1 characters").arg(shown.size()) : id;
    };
    // The two-argument arg fills both places in one pass, so a place marker inside the first value
    // is not replaced by the second.
    return QStringLiteral("message box, title: %1, text: %2").arg(named(title), named(text));
}

int KivMessageBox::exec()
{
    // A box that runs again must not report the button of its previous run.
    m_clicked = nullptr;
    return KivModal::exec(this);
}

void KivMessageBox::open()
{
    m_clicked = nullptr;
    KivModal::open(this);
}

void KivMessageBox::addButtons(StandardButtons buttons)
{
    for (const ButtonText &entry : buttonTexts) {
        if (!buttons.testFlag(entry.button))
            continue;
        auto *b = new QPushButton(QCoreApplication::translate("KivMessageBox", entry.id), this);
        // With auto-default on, a focused button would become the one Enter presses; turning it
        // off leaves that to the default set in the constructor.
        b->setAutoDefault(false);
        const StandardButton which = entry.button;
        // m_clicked is set before done, because done emits finished and through it buttonClicked,
        // whose slots may ask for clickedButton().
        connect(b, &QPushButton::clicked, this, [this, b, which] {
            m_clicked = b;
            done(which);
        });
        m_buttons.insert(which, b);
    }
}
