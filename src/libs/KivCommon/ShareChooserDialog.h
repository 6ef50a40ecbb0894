#pragma once

#include "kivcommon_export.h"

#include <KivCommonEngine/ClusterID.h>

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;

// The share tool's chooser: the conversations of the chat engine a message can go to (its
// classes, groups and people, in the list's order, each by its name) with a tick each, and Send
// (once one is ticked) and Cancel.
class KIVCOMMON_EXPORT ShareChooserDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ShareChooserDialog(QWidget *parent = nullptr);

    std::vector<KivEngine::ClusterID> conversations() const;
    std::vector<KivEngine::ClusterID> chosen() const;
    // Ticks these conversations and unticks the others; false, and nothing changed, when one is
    // not listed.
    bool choose(const std::vector<KivEngine::ClusterID> &ids);
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void fill();

    QListWidget *m_list;
    QPushButton *m_send;
    QPushButton *m_cancel;
};
