#pragma once

#include "kivserverproxy_export.h"

#include <QByteArray>
#include <QMetaType>

// One inform message the service pushes to the client: a tag that says what it is about and an
// appendix, whose form the tag decides (for the class notices' reminders and confirmations, the
// text of a JSON object). The appendix is outside input.
class KIVSERVERPROXY_EXPORT CustomMessageInformResponse
{
public:
    CustomMessageInformResponse() = default;
    CustomMessageInformResponse(int tag, const QByteArray &appendix)
        : m_tag(tag)
        , m_appendix(appendix)
    {
    }

    int GetTag() const { return m_tag; }
    QByteArray GetAppendixData() const { return m_appendix; }

private:
    int m_tag = 0;
    QByteArray m_appendix;
};

Q_DECLARE_METATYPE(CustomMessageInformResponse)
