#pragma once

#include "CloudFileSelectBaseWidget.h"
#include "kivcommon_export.h"

// The host's chooser of files from the cloud disk of the user's school, a web page in the host;
// parameters is the query the page is opened with ("?forbidTransKivppt=1&sid=...").
class KIVCOMMON_EXPORT CloudFileSelectWidget : public CloudFileSelectBaseWidget
{
    Q_OBJECT
public:
    CloudFileSelectWidget(QWidget *parent, const QString &parameters);

    QString parameters() const { return m_parameters; }

private:
    QString m_parameters;
};
