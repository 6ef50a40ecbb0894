#pragma once

#include "kivchat_export.h"
#include "microlecture/MicrolectureFormRows.h"
#include "microlecture/MicrolectureInfo.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class KivCustomLineEdit;
class KivProfilePhotoWidget;
class KivWordWrapCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

// The form in which a teacher gives one micro-lecture its cover, name, description, collection
// and public sharing. Two modes, fixed by the record's isEdit: a new micro-lecture (Publish,
// Save draft; the collection free to choose) or one on the service (OK, Cancel; the
// collection locked). It edits the caller's record and makes no request.
class KIVCHAT_EXPORT CreateMicrolectureWidget : public QWidget
{
    Q_OBJECT
public:
    // The address of the collection chooser, under the web base.
    static const QString ChooserPath;

    CreateMicrolectureWidget(std::shared_ptr<MicrolectureInfo> &info, QWidget *parent = nullptr);

    // A collection chosen in the chooser; an id of 0 changes nothing.
    void setCollectionInfo(int collectionId, const QString &name);

signals:
    // Publish (new) or OK (editing); the name is in the record already.
    void clickBtnOk();
    // Save draft (new) or Cancel (editing); the name is in the record already.
    void clickBtnCancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void onAvatarWidgetClick();
    void onClickBrief();
    void onSelectCollection();

private:
    void initWidget();
    void initTagList();
    QWidget *createEditAreaWidget();
    QWidget *createButtonGroupWidget();
    QWidget *createAddToCollectionWidget();
    void showCollection(const QString &name);

    std::shared_ptr<MicrolectureInfo> m_info;
    MicrolectureFormRows m_rows;
    QStringList m_tagList;
    QPushButton *m_okBtn = nullptr;
    QPushButton *m_cancelBtn = nullptr;
    QPushButton *m_addBtn = nullptr;
    QWidget *m_collectionPanel = nullptr;
    QPushButton *m_collectionBtn = nullptr;
    QLabel *m_collectionNameLabel = nullptr;
    QToolButton *m_removeBtn = nullptr;
    KivProfilePhotoWidget *m_avatarWidget = nullptr;
    KivCustomLineEdit *m_nameEdit = nullptr;
    QLabel *m_descLabel = nullptr;
    KivWordWrapCheckBox *m_checkBox = nullptr;
};
