#pragma once

// The loopback service that the targets' requests go to, and the HTTP status an input asks of it.
#include "FuzzInput.h"

#include <KivLoopbackHttp/LoopbackHttpServer.h>

namespace FuzzService {

// One service for the whole run, made on first use and never destroyed: a request may still be
// answered while the process ends.
inline LoopbackHttpServer &service()
{
    static auto *server = new LoopbackHttpServer;
    return *server;
}

// The section's "status", or 200 where it is not a status a server sends.
inline int statusOf(const FuzzInput::Section &section)
{
    const int status = int(section.number("status", 200));
    return status < 200 || status >= 600 ? 200 : status;
}

} // namespace FuzzService
