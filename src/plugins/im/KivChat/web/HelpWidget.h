#pragma once

#include "common/Unfinished.h"
#include "kivchat_export.h"

#include <QUrl>
#include <QWidget>

class QLabel;

// The help page, the first page of the messages page: the service's notice page, which can ask
// to close itself. There is no embedded browser here yet: the page names the address it loads.
class KIVCHAT_EXPORT HelpWidget : public QWidget
{
    Q_OBJECT
public:
    KIV_UNFINISHED_PAGE

    explicit HelpWidget(QWidget *parent = nullptr);

    // Loads the notice page anew, on the core engine's web address.
    void initHtml();
    QUrl url() const { return m_url; }

signals:
    // The page asked to close; the messages page shows what the help page covered. It takes
    // the name of the widget's close(): calling close() on a HelpWidget only emits this.
    void close();

private:
    QLabel *m_address = nullptr;
    QUrl m_url;
};
