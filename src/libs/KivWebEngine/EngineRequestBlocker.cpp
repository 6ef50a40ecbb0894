/*
 * Blocks each intercepted request while an atomic flag, switchable at run time, is on.
 */
#include "EngineRequestBlocker.h"

EngineRequestBlocker::EngineRequestBlocker(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

void EngineRequestBlocker::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (m_blocking)
        info.block(true);
}
