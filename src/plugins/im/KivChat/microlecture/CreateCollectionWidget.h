#pragma once

#include "kivchat_export.h"
#include "microlecture/CollectionInfo.h"
#include "microlecture/MicrolectureFormRows.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <memory>

class KivCustomLineEdit;
class KivProfilePhotoWidget;
class KivWordWrapCheckBox;
class QLabel;
class QPushButton;

// The form in which a teacher creates or edits a collection: cover, name (at most 40
// characters), description (at most 400), collaborators (within the service's limit) and
// public sharing. It edits the caller's record at once as each choice is confirmed (the name
// on OK only) and makes no request: the page sends the record on clickBtnOk.
class KIVCHAT_EXPORT CreateCollectionWidget : public QWidget
{
    Q_OBJECT
public:
    // Collaborator names written out before the count.
    static constexpr int NamesShown = 3;

    explicit CreateCollectionWidget(QWidget *parent = nullptr);
    // A form on the caller's record itself, not a copy.
    CreateCollectionWidget(std::shared_ptr<CollectionInfo> &info, QWidget *parent = nullptr);

    void getCollectionInfo(std::shared_ptr<CollectionInfo> &out);
    // The most collaborators the picker lets the user tick.
    void setCollaboratorCheckMax(int max);
    int collaboratorCheckMax() const { return m_collaboratorCheckMax; }

signals:
    // OK with a name; the name is in the record already.
    void clickBtnOk();
    void clickBtnCancel();
    // The collaborator choice is confirmed (it accepts the picker's dialog).
    void updateCollaborators();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onAvatarWidgetClick();
    void onClickBrief();
    void onClickCollaborators();
    void onOkBtnClick();

private:
    void initWidget();
    void initTagList();
    QWidget *createEditAreaWidget();
    QWidget *createButtonGroupWidget();
    void setLabelElideText(QLabel *label, const QString &text, int lines);
    QString getCollaboratorsFormatString();
    void setDisplayCollaborators();

    std::shared_ptr<CollectionInfo> m_info;
    MicrolectureFormRows m_rows;
    int m_collaboratorCheckMax = 5;
    QStringList m_tagList;
    // The gallery address of a cover chosen there; the record keeps the picture itself.
    QUrl m_coverUrl;
    QPushButton *m_okBtn = nullptr;
    KivProfilePhotoWidget *m_avatarWidget = nullptr;
    KivCustomLineEdit *m_nameEdit = nullptr;
    QLabel *m_descLabel = nullptr;
    QLabel *m_collaboratorsLabel = nullptr;
    KivWordWrapCheckBox *m_checkBox = nullptr;
};
