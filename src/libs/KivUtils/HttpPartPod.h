#pragma once

#include <QMap>
#include <QSharedPointer>
#include <QString>

// One field of a multipart post as the part functions added it: its place among the fields,
// its kind and its length in bytes.
struct HttpPartPod
{
    enum Kind {
        Text,
        Image
    };
    int index = 0;
    Kind kind = Text;
    int size = 0;
};

// The fields of one multipart post by name, made by the caller and shared with the part
// functions and the post.
using HttpParts = QSharedPointer<QMap<QString, HttpPartPod>>;
