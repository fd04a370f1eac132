/*
 * Holds each output port's reset byte strings, stored in the settings under keys built from the
 * port name and the string index. Load fills every port's kResetStrings entries from the store, or
 * from the defaults, and marks the table loaded. Save writes them back under the same keys. String
 * and SetString ignore an out-of-range port or index.
 */
#include "transport/resettable.h"

#include <iterator>

#include "platform/settingsstore.h"

namespace kv {

std::vector<uint8_t> DefaultChannelReset(bool automatic)
{
    // The automatic reset leaves out the closing note-on of the manual one.
    static constexpr uint8_t kManual[] = {0xB0, 0x7B, 0x00, 0xB0, 0x01, 0x00, 0xB0, 0x79, 0x00,
                                          0xB0, 0x40, 0x00, 0xE0, 0x00, 0x40, 0x90, 0x00, 0x00};
    // The manual string is 18 bytes, and the automatic one uses its first 15.
    return std::vector<uint8_t>(std::begin(kManual), std::end(kManual) - (automatic ? 3 : 0));
}

std::vector<uint8_t> DefaultReset(int index)
{
    if (index == kResetChannelAuto || index == kResetChannelManual)
        return DefaultChannelReset(index == kResetChannelAuto);
    // System exclusive resets default to empty, which SendResets skips.
    return {};
}

std::string ResetKey(const std::string& portName, int index)
{
    std::string key = portName;
    // Square brackets become parentheses: port "Out [2]", index 1, gives the key "Out (2) #1".
    for (char& c : key) {
        if (c == '[')
            c = '(';
        else if (c == ']')
            c = ')';
    }
    return key + " #" + std::to_string(index);
}

void ResetTable::Load(const std::vector<std::string>& portNames)
{
    m_names = portNames;
    // Ports from any earlier Load are discarded.
    m_ports.assign(portNames.size(), {});
    for (size_t port = 0; port < portNames.size(); ++port) {
        for (int index = 0; index < kResetStrings; ++index) {
            std::vector<uint8_t>& bytes = m_ports[port][size_t(index)];
            // Defaults are used when there is no store or the key is missing. A stored empty
            // string stays empty, and a stored string longer than kMaxStoredReset is cut to that
            // length.
            if (m_store == nullptr ||
                !m_store->GetBinary(kProgramAppKey, kResetsSection, ResetKey(portNames[port], index), bytes))
                bytes = DefaultReset(index);
            else if (bytes.size() > kMaxStoredReset)
                bytes.resize(kMaxStoredReset);
        }
    }
    // The table counts as loaded even with zero ports, so SendResets does not reload it.
    m_loaded = true;
}

void ResetTable::Save() const
{
    if (m_store == nullptr)
        return;
    for (size_t port = 0; port < m_ports.size(); ++port)
        for (int index = 0; index < kResetStrings; ++index)
            m_store->WriteBinary(kProgramAppKey, kResetsSection, ResetKey(m_names[port], index),
                                 m_ports[port][size_t(index)]);
}

const std::vector<uint8_t>& ResetTable::String(int port, int index) const
{
    // A static empty vector keeps the returned reference valid for out-of-range requests.
    static const std::vector<uint8_t> kNone;
    if (port < 0 || size_t(port) >= m_ports.size() || index < 0 || index >= kResetStrings)
        return kNone;
    return m_ports[size_t(port)][size_t(index)];
}

void ResetTable::SetString(int port, int index, std::vector<uint8_t> bytes)
{
    // An out-of-range port or index is ignored, and the bytes are dropped.
    if (port < 0 || size_t(port) >= m_ports.size() || index < 0 || index >= kResetStrings)
        return;
    m_ports[size_t(port)][size_t(index)] = std::move(bytes);
}

}  // namespace kv
