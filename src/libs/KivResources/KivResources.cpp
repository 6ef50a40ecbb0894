#include "KivResources.h"

namespace KivResources {

void load()
{
    // Nothing to do: the resources registered as the library loaded.
}

} // namespace KivResources
