#pragma once

#include "kivchat_export.h"

#include <QLabel>

// The red dot that marks a new feature (the homepage tab, the member button). Its size follows
// the width of the screen it was made on.
class KIVCHAT_EXPORT NewFeatureRedDotLabel : public QLabel
{
    Q_OBJECT
public:
    explicit NewFeatureRedDotLabel(QWidget *parent = nullptr);

    double radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius = 0;
};
