#pragma once

#include "kivchat_export.h"

#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class ClusterNoticAttachManager;
class ClusterNoticAttachWidget;
class ClusterNoticLineEdit;
class QFocusEvent;
class QJsonArray;
class QPushButton;
class QToolButton;

// The four buttons of the notice editor through which a teacher attaches local images, files
// of the cloud disk, local files of any kind and links. Every choice is checked against the
// limits with the whole selection and the attachment list's counts: 15 images, 15 videos and
// 15 other files and links; sizes; image sides; tiny Office files. An accepted choice becomes
// records added to the manager one by one; a refusal adds nothing, and the owner shows its
// text as a toast (a kind is full already, said before any dialog opens) or in a box (the
// selection, naming the refused files).
class KIVCHAT_EXPORT ClusterNoticAttachToolBar : public QWidget
{
    Q_OBJECT
public:
    // Why a chosen file is refused.
    enum FileRefuseReason : int {
        None = 0,
        SizeLimit = 1, // larger than its kind allows
        ContentLimit = 2 // an image side over 10000 pixels, or an Office file of at most 1024 bytes
    };

    static constexpr int KindLimit = 15;
    static constexpr qint64 ImageBytesLimit = 26214400;
    static constexpr qint64 FileBytesLimit = 524288000; // videos and every other file
    static constexpr int ImageSideLimit = 10000;
    static constexpr qint64 OfficeBytesFloor = 1024;

    explicit ClusterNoticAttachToolBar(ClusterNoticAttachManager *manager, QWidget *parent = nullptr);
    ~ClusterNoticAttachToolBar() override;

    // The list whose counts the limits add to; without one no limit applies.
    void setAttachWidget(ClusterNoticAttachWidget *widget);
    // The school whose cloud disk the picker shows; 0: none known.
    void setSchoolId(quint64 id);

signals:
    void signalUploadImageFile(QString imageFile);
    void selectFileError(QString error, bool isToast);

private slots:
    void onClickedImageButton();
    void onClickedCloudButton();
    void onClickedLocalFileButton();
    void onClickedLinkButton();

private:
    // A refused file: its name (with suffix, no folder) and its reason.
    using Refusals = QList<QPair<QString, int>>;

    bool isAllAttachFull() const;
    // True when the selection is refused, with the reason's text in error.
    bool checkSelectFiles(const QStringList &files, QString &error, bool checkSize) const;
    bool makeFileErrorText(const Refusals &images, const Refusals &videos, const Refusals &others,
                           QString &error) const;
    static bool checkImageFile(const QString &path, int &reason);
    static bool checkVideoFile(const QString &path, int &reason);
    static bool checkOtherFile(const QString &path, int &reason);
    void setButtonIcon(QToolButton *button, const QString &normalImage, const QString &hoverImage);

    // The local files chosen in the dialog; none when it was cancelled or the choice refused.
    QStringList chooseCheckedFiles(const QString &caption, const QString &filter);
    // The usable entries of the picker's answer: files (no folders) of the kinds a notice takes.
    static QJsonArray usableCloudEntries(const QJsonArray &entries);
    static QString cloudQuery(quint64 schoolId);

    ClusterNoticAttachManager *manager = nullptr;
    QPointer<ClusterNoticAttachWidget> attachWidget;
    quint64 schoolId = 0;
};

// The content of the link dialog: a title and an address, and OK only for a link that the
// attachment opens, an http or https address with a host.
class KIVCHAT_EXPORT ClusterNoticLinkWidget : public QWidget
{
    Q_OBJECT
public:
    explicit ClusterNoticLinkWidget(QWidget *parent = nullptr);

    QString linkTitle() const;
    QString linkAddress() const;

    // Whether a title and an address make a link a notice may carry; the address is taken
    // simplified, as it is stored.
    static bool isAcceptable(const QString &title, const QString &address);

signals:
    void clickedCancelButton();
    void clickedOKButton();

private slots:
    void onTextChanged(QString text);

private:
    QWidget *inputRow(ClusterNoticLineEdit *edit);

    ClusterNoticLineEdit *titleEdit = nullptr;
    ClusterNoticLineEdit *addressEdit = nullptr;
    QPushButton *okButton = nullptr;
};

// A line edit that tells when it gains or loses the focus, so that its row can be restyled.
class KIVCHAT_EXPORT ClusterNoticLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void focus(bool bFocus);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};
