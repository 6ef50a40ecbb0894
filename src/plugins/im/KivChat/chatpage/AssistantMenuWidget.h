#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <QPushButton>
#include <QString>

#include <utility>
#include <vector>

// The menu of an assistant (official-account) conversation, in the bar that takes the
// composer's place: up to three entries, each with its sub-entries. How it shows and opens
// them is not built yet.
class KIVCHAT_EXPORT AssistantMenuWidget : public QPushButton
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    // A menu entry: its title and the address it opens.
    using Entry = std::pair<QString, QString>;
    using MenuInfo = std::vector<std::pair<Entry, std::vector<Entry>>>;
    static constexpr int MaxEntries = 3;

    explicit AssistantMenuWidget(QWidget *parent = nullptr);

    // Replaces the menu; entries past the third are dropped.
    void setMenuInfo(const MenuInfo &info);
    const MenuInfo &menuInfo() const { return m_menuInfo; }

private:
    MenuInfo m_menuInfo;
};
