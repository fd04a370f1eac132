/*
 * Holds the single render setting, built on the first call to Offline().
 */
#include "engine/devices/offlinerender.h"

namespace kv::engine {

OfflineRender& Offline()
{
    static OfflineRender render;
    return render;
}

}  // namespace kv::engine
