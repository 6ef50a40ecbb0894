#pragma once

#include "kivchat_export.h"
#include "microlecture/MicrolectureBaseWidget.h"

#include <QSize>
#include <QString>

class QPushButton;

// A micro-lecture web page in a window of its own, made by the host when the plug-in asks for
// one (ImSignalObject::openMicrolectureSubWidget). Type 0 is the player: a frameless window of
// 992 x 498 at least, with its own buttons and Ctrl+W, which asks its page to close the player
// first ("closePlayerWidget") and closes when the page answers or the user closes again. Any
// other type is a plain window of the requested size that leaves closing to its owner
// (signalClose). Only an address under the web base address is loaded. It deletes itself when
// it closes.
class KIVCHAT_EXPORT MicrolectureSubWidget : public MicrolectureBaseWidget
{
    Q_OBJECT
public:
    static constexpr int PlayerType = 0;
    static constexpr QSize PlayerSize = QSize(992, 498);
    static constexpr int TitleHeight = 48;

    MicrolectureSubWidget(int type, QString url, QSize size, QWidget *parent = nullptr);
    ~MicrolectureSubWidget() override;

    QString url() const { return m_url; }
    int type() const { return m_type; }

public slots:
    void closeWidget(bool isClose);
    void reloadMainWidget();
    // The collection chosen in the page ({"id", "name"}); cbkey is not used.
    void setSelectedCollection(QString requestData, QString cbkey);
    void onMaxClicked();
    // Shows the window 300 ms later (for the host to connect to the page's load).
    void loadFinishedSlot(bool ok);

signals:
    // The page asked a window of a type other than 0 to close.
    void signalClose();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void loadUrl(const QString &url);
    void initButtonArea();
    void initToolbar();
    void adjustTitleArea();
    void adjustButtonArea();
    void updateMaxButtonStyle();

    QWidget *m_titleArea = nullptr;
    QWidget *m_toolbarWidget = nullptr;
    QPushButton *m_maxButton = nullptr;
    QPushButton *m_closeButton = nullptr;
    int m_type = 0;
    bool m_isClosing = false;
    QString m_url;
};
