/*
 * Builds the engine's configuration string from the chosen devices and backs the MIDI Configure
 * sheet's input and output pages. MidiConfigurePages splits each page's device names into
 * available ones and configured ports, and Add and Delete move names between the two lists. The
 * sync choice is kept as an index into the input devices, with 0 meaning none.
 * ReadConfiguredDevices asks the engine for its current sync, output and input port names, and
 * EngineDeviceNames lists the devices the engine knows. Chosen hands the sheet's result back for
 * BuildConfigString.
 */
#include "transport/midiconfigure.h"

#include <algorithm>

#include "engine/midilib.h"
#include "transport/midilibrary.h"

namespace kv {

namespace {

std::string Key(const std::string& name)
{
    return std::to_string(uint32_t(DeviceKeyOf(name)));
}

// Takes name out of list (its first entry) when it is there.
void TakeOut(std::vector<std::string>& list, const std::string& name)
{
    const auto it = std::find(list.begin(), list.end(), name);
    if (it != list.end())
        list.erase(it);
}

// Moves item index of one list to the end of the other; false for no item.
bool MoveTo(std::vector<std::string>& from, int index, std::vector<std::string>& to)
{
    // A negative or past-the-end index changes nothing.
    if (index < 0 || size_t(index) >= from.size())
        return false;
    to.push_back(from[size_t(index)]);
    from.erase(from.begin() + index);
    return true;
}

}  // namespace

std::string BuildConfigString(const ConfiguredDevices& devices)
{
    // The string starts with D and the sync key, 0 for none. Outputs follow after commas, with a
    // lone 0 when there are none, and inputs follow after a semicolon: no sync, outputs A and B
    // and input C give D0,keyA,keyB;keyC.
    std::string text = "D" + (devices.sync.empty() ? std::string("0") : Key(devices.sync));
    if (devices.outputs.empty())
        text += ",0";
    for (const std::string& name : devices.outputs)
        text += "," + Key(name);
    for (size_t i = 0; i < devices.inputs.size(); ++i)
        text += (i == 0 ? ";" : ",") + Key(devices.inputs[i]);
    return text;
}

std::string PortLine(int number, const std::string& name)
{
    return std::to_string(number) + ": " + name;
}

MidiConfigurePages::MidiConfigurePages(std::vector<std::string> inputDevices,
                                       std::vector<std::string> outputDevices,
                                       const ConfiguredDevices& configured)
    : m_inputDevices(std::move(inputDevices))
{
    // The sync choices use this full input list, not the available one. Each available list then
    // loses every configured name once, and a configured name that is no longer present stays a
    // port anyway.
    m_available[kInputPage] = m_inputDevices;
    m_available[kOutputPage] = std::move(outputDevices);
    m_ports[kInputPage] = configured.inputs;
    m_ports[kOutputPage] = configured.outputs;
    for (int page = 0; page < 2; ++page)
        for (const std::string& name : m_ports[page])
            TakeOut(m_available[page], name);
    if (!configured.sync.empty()) {
        const auto it = std::find(m_inputDevices.begin(), m_inputDevices.end(), configured.sync);
        if (it != m_inputDevices.end()) {
            // One past the device's position, because entry 0 of SyncChoices is the no-sync line.
            m_syncIndex = int(it - m_inputDevices.begin()) + 1;
        } else {
            // A vanished sync device stays chosen, as a vanished port does.
            m_inputDevices.push_back(configured.sync);
            // Appended at the end, so its index equals the new list size.
            m_syncIndex = int(m_inputDevices.size());
        }
    }
}

std::vector<std::string> MidiConfigurePages::PortLines(Page page) const
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < m_ports[page].size(); ++i)
        lines.push_back(PortLine(int(i) + 1, m_ports[page][i]));
    return lines;
}

bool MidiConfigurePages::Add(Page page, int availableIndex)
{
    return MoveTo(m_available[page], availableIndex, m_ports[page]);
}

bool MidiConfigurePages::Delete(Page page, int portIndex)
{
    return MoveTo(m_ports[page], portIndex, m_available[page]);
}

std::vector<std::string> MidiConfigurePages::SyncChoices() const
{
    std::vector<std::string> choices{kNoSyncPort};
    choices.insert(choices.end(), m_inputDevices.begin(), m_inputDevices.end());
    return choices;
}

void MidiConfigurePages::SetSyncIndex(int index)
{
    // The bound is inclusive because of the leading no-sync entry; anything outside 0..size falls
    // back to no sync.
    m_syncIndex = index >= 0 && size_t(index) <= m_inputDevices.size() ? index : 0;
}

ConfiguredDevices MidiConfigurePages::Chosen() const
{
    ConfiguredDevices devices;
    // Index 0 leaves sync empty, which BuildConfigString writes as 0.
    if (m_syncIndex > 0)
        devices.sync = m_inputDevices[size_t(m_syncIndex) - 1];
    devices.outputs = m_ports[kOutputPage];
    devices.inputs = m_ports[kInputPage];
    return devices;
}

std::vector<std::string> EngineDeviceNames(const MidiLibrary& lib, int32_t kind)
{
    std::vector<std::string> names;
    const int32_t count = lib.GetDeviceCount(kind);
    for (int32_t i = 0; i < count; ++i) {
        char name[64] = "";
        // A name the engine does not give is skipped, so positions in the result need not match
        // the engine's device numbers.
        if (lib.GetDeviceName(kind, i, name, sizeof name))
            names.emplace_back(name);
    }
    return names;
}

ConfiguredDevices ReadConfiguredDevices(const MidiLibrary& lib, int32_t outputCount)
{
    ConfiguredDevices devices;
    char name[64] = "";
    if (lib.GetPortName(kSyncPortSelector, name, sizeof name))
        devices.sync = name;
    for (int32_t port = 0; port < outputCount; ++port) {
        name[0] = '\0';
        // An output whose name cannot be read is kept as an empty string, so the list still holds
        // one entry per port.
        lib.GetPortName(port, name, sizeof name);
        devices.outputs.emplace_back(name);
    }
    // Input ports are numbered from -1 down to -32. The walk stops at the first port with no name,
    // except when the engine reports kErrSyncOnly for it; that port is skipped and the walk goes
    // on.
    for (int32_t port = -1; port >= -32; --port) {
        name[0] = '\0';
        if (lib.GetPortName(port, name, sizeof name) == 0) {
            if (lib.GetError(nullptr, 0) == kErrSyncOnly)
                continue;
            break;
        }
        devices.inputs.emplace_back(name);
    }
    // Clears the error left by a failed lookup, so it is not taken for a later call's.
    lib.GetError(nullptr, 0);
    return devices;
}

}  // namespace kv
