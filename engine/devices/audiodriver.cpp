#include "engine/devices/audiodriver.h"

#include <unistd.h>

#include "engine/devices/rtmidibackend.h"

namespace kv::engine {

std::vector<std::string> DefaultAudioDrivers()
{
    // The "file" driver is no fallback: it renders as fast as it can and
    // would occupy a whole core writing to nowhere.
    return {"pipewire", "pulseaudio", "jack", "alsa"};
}

bool AudioDriverUsable(const std::string& driver)
{
    if (driver == "jack")
        return JackServerRunning();
    if (driver == "alsa")
        return access("/dev/snd", F_OK) == 0;
    return true;
}

int ChooseAudioDriver(const std::vector<std::string>& drivers,
                      const std::function<bool(const std::string&)>& usable,
                      const std::function<bool(const std::string&)>& open, std::string* tried)
{
    tried->clear();
    for (size_t i = 0; i < drivers.size(); ++i) {
        if (!usable(drivers[i]))
            continue;
        if (!tried->empty())
            *tried += ", ";
        *tried += drivers[i];
        if (open(drivers[i]))
            return static_cast<int>(i);
    }
    return -1;
}

}  // namespace kv::engine
