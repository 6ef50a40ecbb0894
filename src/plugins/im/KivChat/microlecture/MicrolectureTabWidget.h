#pragma once

#include "kivchat_export.h"

#include <QList>
#include <QString>
#include <QWidget>

class KivTabButton;
class MicrolectureWidget;
class QStackedWidget;

// The micro-lecture page of the messages page: three tabs (the collections and micro-lectures
// the user manages, the user's favourites, the local drafts), each a micro-lecture web page.
// It opens on the tab the user chose last and can open an address (a collection's invitation
// page) in the first tab.
class KIVCHAT_EXPORT MicrolectureTabWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MicrolectureTabWidget(QWidget *parent = nullptr);
    ~MicrolectureTabWidget() override;

    // tab 1 to 3 selects it; tab 0 with an address opens the address in tab 1, tab 0 without
    // one opens the saved tab the first time and keeps the current tab after. The tab shown is
    // refreshed, or loads the address.
    void setCurrentTab(int tab, const QString &url);
    int currentTab() const { return m_currentTab; }
    // The page of a tab (1 to 3), or null.
    MicrolectureWidget *page(int tab) const;

    // Whether the two addresses name the same collection: both have a "cid" whose decimal
    // number (ending at its last digit) is the same.
    static bool isSameCollection(const QString &url, const QString &currentUrl);

public slots:
    void refreshWebpage(bool isJump, const QString &url);
    void refreshWebpage(bool isJump);

signals:
    // The drafts page's user finished a draft's recording.
    void completeDraftRecord(qulonglong id);

private slots:
    void myAdminBtnClickSlot();
    void myFavoritesBtnClickSlot();
    void localDraftsBtnClickSlot();

private:
    void initStackedWidget();
    void initNavigationWidget();
    KivTabButton *makeTabButton(const char *textId, const QString &objectName);
    void chooseTab(int tab);

    QList<int> m_tabTypes;
    QList<KivTabButton *> m_tabButtons;
    int m_currentTab = 0;
    QWidget *m_navigationWidget = nullptr;
    QWidget *m_btnWidget = nullptr;
    QStackedWidget *m_stackedWidget = nullptr;
    KivTabButton *m_myAdminBtn = nullptr;
    KivTabButton *m_myFavoritesBtn = nullptr;
    KivTabButton *m_localDraftsBtn = nullptr;
};
