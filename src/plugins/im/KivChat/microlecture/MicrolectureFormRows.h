#pragma once

#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class KivCustomLineEdit;
class KivProfilePhotoWidget;
class KivWordWrapCheckBox;
class MakeAvatarWidget;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

// The rows both micro-lecture forms (collection and micro-lecture) are made of, and their two
// sub-dialogs: row titles of one common width, the cover picture, the name field, clickable
// rows with an arrow, the public-sharing row and the button row.
class MicrolectureFormRows
{
public:
    // The longest text a name may have.
    static constexpr int NameMaxLength = 40;
    // The longest description.
    static constexpr int BriefMaxLength = 400;
    // The width a row's text is elided to.
    static constexpr int ElideWidth = 254;
    static constexpr const char *DarkText = "color:rgb(35, 35, 35);";
    static constexpr const char *GreyText = "color:rgb(153, 153, 153);";

    explicit MicrolectureFormRows(QWidget *form);

    // The row titles in order: cover, name, description, the form's own fourth row, sharing.
    static QStringList titles(const QString &fourthRow);
    // The form's frame: its object name, no margins, the edit area over the button row
    // ("mainLayout").
    void layOut(const QString &objectName, QWidget *editArea, QWidget *buttonRow) const;
    // The white edit area ("editAreaWidget") and its layout ("vLayout") for the rows.
    QWidget *editArea(QVBoxLayout **layout) const;
    // The text of a style-sheet resource.
    static QString styleSheet(const QString &path);

    // The common width of the row titles: the widest of them, at least 64, plus 8.
    void measureTitles(const QStringList &titles);
    int titleWidth() const { return m_titleWidth; }

    // A row title ("leftLabel"), elided to the title width; with "es" its full text as tool
    // tip, with "ar" aligned right.
    QLabel *leftLabel(const QString &text) const;
    // A title column whose title sits at the top (rows taller than one line).
    QWidget *topTitle(const QString &text) const;
    static QWidget *mixWidget(QWidget *left, QWidget *right, bool addSpacer);
    KivProfilePhotoWidget *coverPicture(const QPixmap &cover, const QString &defaultCover) const;
    // The name field: at most 40 characters, the clear button enabled while it holds a name.
    KivCustomLineEdit *nameField(const QString &objectName, const QString &placeholder, const QString &name) const;
    // The rows both forms open with: the cover, the name and the description, added to layout.
    // onCover runs on a click of the picture, named with whether the field holds a name as it is
    // edited (the field's clear button follows it), onBrief on a click of the description.
    struct OpeningTexts
    {
        QString defaultCover;
        QString nameObject;
        QString namePlaceholder;
        QString briefPlaceholder;
    };
    struct OpeningRows
    {
        KivProfilePhotoWidget *cover = nullptr;
        KivCustomLineEdit *name = nullptr;
        QLabel *description = nullptr;
    };
    OpeningRows addOpeningRows(QVBoxLayout *layout, const OpeningTexts &texts, const QPixmap &cover,
                               const QString &name, const QString &brief, const std::function<void()> &onCover,
                               const std::function<void(bool)> &named, const std::function<void()> &onBrief) const;
    // A clickable row (objectName) holding a label ("descLabel", filled by the caller) and an
    // arrow ("idDescBtn"); both the row and the arrow run onClick.
    QPushButton *clickableRow(const QString &objectName, QLabel **label, const std::function<void()> &onClick) const;
    // Shows the text dark, or the placeholder grey when it is empty, elided to one row.
    static void showText(QLabel *label, const QString &text, const QString &placeholder);
    static void showElided(QLabel *label, const QString &text, const char *colour);
    // The public-sharing row; the box is checked when checked is set.
    QWidget *sharingRow(const QString &title, bool checked, KivWordWrapCheckBox **box) const;
    // The button row: a stretch, then the two buttons ("okBtn", "cancelBtn").
    QWidget *buttonRow(const QString &first, const QString &second, QPushButton **firstButton,
                       QPushButton **secondButton) const;

    // The cover maker in its dialog; accepted runs with the maker when the user confirmed.
    // giveNullCover: the maker starts from the cover even when there is none.
    void runCoverDialog(const QPixmap &cover, bool giveNullCover,
                        const std::function<void(MakeAvatarWidget &)> &accepted) const;
    // The description editor in its dialog; true, with the text, when the user confirmed.
    bool runBriefDialog(QString &brief) const;

    // The interface language's two letters.
    static QString uiLanguage();

private:
    QWidget *m_form;
    int m_titleWidth = 64;
};
