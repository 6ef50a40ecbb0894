#pragma once

#include "kivcommon_export.h"

#include <QWidget>

// The base of the host's cloud-disk pickers: the chosen folder, and the user's OK or Cancel.
class KIVCOMMON_EXPORT CloudFolderSelectBaseWidget : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;

    // The folder the user chose; 0 (the disk's top) until then.
    qint64 folderId() const { return m_folderId; }

signals:
    void signalOk();
    void signalCancel();

protected:
    void setFolderId(qint64 id) { m_folderId = id; }

private:
    qint64 m_folderId = 0;
};
