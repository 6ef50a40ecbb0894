#pragma once

#include <QImage>
#include <QString>

// One preset head image as the picker keeps and returns it: the picture and the host's two
// texts of it (the group page sends them on, the first first).
struct ClusterGroupImageInfo
{
    QImage image;
    QString secondText;
    QString firstText;
};
