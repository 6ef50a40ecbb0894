// The module's two functions (KivWebControl/WebEngineBackend.h), looked up by the first view
// over the engine.
#include "EngineProfile.h"
#include "EngineView.h"

extern "C" Q_DECL_EXPORT WebEngineBackend *kivMakeWebEngineBackend(QWidget *parent, WebEngineListener *listener)
{
    return new EngineView(parent, listener);
}

extern "C" Q_DECL_EXPORT void kivWebEngineLoadsFail(bool fail)
{
    EngineProfile::setLoadsFail(fail);
}
