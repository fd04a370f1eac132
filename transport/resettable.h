#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kv {

class SettingsStore;

inline constexpr const char* kResetsSection = "Resets";

// The four reset strings of one output port.
enum ResetIndex : int {
    kResetChannelAuto = 0,    // sent at the end of a run
    kResetChannelManual = 1,  // the Reset command
    kResetSysExAuto = 2,
    kResetSysExManual = 3,
    kResetStrings = 4,
};

// The default channel reset strings, written for channel 1: all notes off,
// modulation 0, reset all controllers, sustain off, pitch bend centre; the
// manual one adds 90 00 00, a note off for every key.
std::vector<uint8_t> DefaultChannelReset(bool automatic);
// The default of each string: the channel resets above, no system exclusive.
std::vector<uint8_t> DefaultReset(int index);

// The settings key of a port's string: "%s #%d" of the port name with every
// "[" made "(" and every "]" made ")", so that a name cannot open a section.
std::string ResetKey(const std::string& portName, int index);

// The longest stored string taken as it stands; a hand-edited value beyond
// it is cut (a channel reset walk or one system exclusive message never
// needs more).
inline constexpr size_t kMaxStoredReset = 65536;

// The reset strings of every configured output port, in port order. Loaded on
// first use and after every configuration from section "Resets": a missing
// key is the default, a value of length 0 no bytes.
class ResetTable {
public:
    using PortStrings = std::array<std::vector<uint8_t>, kResetStrings>;

    // Where the strings are kept; none (tests, tools without settings): the
    // defaults, and Save keeps nothing.
    void SetStore(SettingsStore* store) { m_store = store; }
    bool Loaded() const { return m_loaded; }
    // Forgets the table, so that the next use loads it for the ports of the
    // new configuration.
    void Unload() { m_loaded = false; }
    // Every port gets the strings the store holds for its name.
    void Load(const std::vector<std::string>& portNames);
    // Writes every string of every port.
    void Save() const;

    int PortCount() const { return int(m_ports.size()); }
    const std::string& PortName(int port) const { return m_names[size_t(port)]; }
    // An empty string for a port beyond the table.
    const std::vector<uint8_t>& String(int port, int index) const;
    void SetString(int port, int index, std::vector<uint8_t> bytes);

private:
    SettingsStore* m_store = nullptr;
    bool m_loaded = false;
    std::vector<std::string> m_names;
    std::vector<PortStrings> m_ports;
};

}  // namespace kv
