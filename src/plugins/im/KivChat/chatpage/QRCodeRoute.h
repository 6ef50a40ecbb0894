#pragma once

#include "kivchat_export.h"

#include <QString>
#include <QUrl>

// Where the text of a QR code found in a message's picture leads: a class or a course to look
// up, a contact to add, a web page to open, or the text itself to show. Only http and https
// pages go to the system's opener; a link of any other scheme could start a program there.
struct KIVCHAT_EXPORT QRCodeRoute
{
    enum Kind {
        ShowText,
        SearchClass,  // value: the class's serial number
        SearchCourse, // value: the course id
        AddContact,   // value: the user's contact key
        KeyOnly,      // a shared key alone: nothing to do
        OpenPage
    };

    static QRCodeRoute of(const QString &text);

    Kind kind = ShowText;
    QString value;
    QUrl url;
};
