#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class EngineBinding;
struct MidiLibrary;

inline constexpr const char* kNoSyncPort = "<none>";

// The devices a configuration names, by the names the engine lists them
// under. An empty sync name: no synchronisation input.
struct ConfiguredDevices {
    std::string sync;
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
};

// The engine's configuration string for the devices: "D" + the sync key
// ("D0" for none), "," + the output keys joined by "," ("0" when there are
// none), and, only when there are record inputs, ";" + their keys. Each key
// is the engine's DeviceKeyOf the name, written unsigned.
std::string BuildConfigString(const ConfiguredDevices& devices);

// A list line of the ports lists: "%d: %s", its number from 1.
std::string PortLine(int number, const std::string& name);

// The two pages of the MIDI Configure sheet: for inputs and outputs, the
// devices still available and the ports chosen, in port order; on the input
// page also the sync port, chosen from "<none>" and every input device.
// Add moves an available device to the end of the ports; Delete moves a port
// back to the end of the available devices. A device the configuration names
// that the system no longer lists stays among the ports, so that OK tells
// why it cannot be opened instead of dropping it unseen.
class MidiConfigurePages {
public:
    enum Page { kInputPage = 0, kOutputPage = 1 };

    MidiConfigurePages(std::vector<std::string> inputDevices, std::vector<std::string> outputDevices,
                       const ConfiguredDevices& configured);

    const std::vector<std::string>& Available(Page page) const { return m_available[page]; }
    const std::vector<std::string>& Ports(Page page) const { return m_ports[page]; }
    // The ports list's lines, "%d: %s".
    std::vector<std::string> PortLines(Page page) const;
    // False when index names no line.
    bool Add(Page page, int availableIndex);
    bool Delete(Page page, int portIndex);

    // "<none>" first, then every input device.
    std::vector<std::string> SyncChoices() const;
    int SyncIndex() const { return m_syncIndex; }
    void SetSyncIndex(int index);

    ConfiguredDevices Chosen() const;
    std::string ConfigString() const { return BuildConfigString(Chosen()); }

private:
    std::vector<std::string> m_inputDevices;
    std::vector<std::string> m_available[2];
    std::vector<std::string> m_ports[2];
    int m_syncIndex = 0;
};

// The devices of the running configuration, as the engine names its ports:
// the sync input (port 30000), the outputs (0, 1, ...) and the record inputs
// (-1, -2, ...; an input for synchronisation only is skipped, any other
// refusal ends the list).
ConfiguredDevices ReadConfiguredDevices(const MidiLibrary& lib, int32_t outputCount);
// The engine's devices of a kind (0 outputs, 1 inputs), in list order.
std::vector<std::string> EngineDeviceNames(const MidiLibrary& lib, int32_t kind);

}  // namespace kv
