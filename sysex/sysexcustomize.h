#pragma once

#include <string>
#include <vector>

#include "sysex/sysexrequests.h"

namespace kv {

class SettingsStore;

// The rules of the "MIDI System Exclusive Customize" dialog: the list of
// dump requests with the entry being edited, and the librarian's settings.
// An edited entry is committed before another is chosen, before New and on
// OK; a commit that fails names the field to put the focus on and keeps the
// entry being edited.
class SysExCustomize {
public:
    static constexpr const char* kTitle = "MIDI System Exclusive Customize";
    static constexpr size_t kSysExChars = 128;
    enum class Fault { None, Title, SysEx };

    SysExCustomize(std::vector<SysExRequest> list, const SysExSettings& settings, int outputCount);

    const std::vector<SysExRequest>& List() const { return m_list; }
    // Title, tab, the request as "%02X" text: one row per entry.
    std::vector<std::string> Rows() const;
    int Chosen() const { return m_chosen; }
    const std::string& Title() const { return m_title; }
    const std::string& SysExText() const { return m_sysEx; }
    void SetTitle(const std::string& title);
    void SetSysExText(const std::string& text);

    Fault Commit();
    Fault Choose(int entry);
    Fault New();
    void Delete();

    SysExSettings& Settings() { return m_settings; }
    const SysExSettings& Settings() const { return m_settings; }
    // The port field's range, shown 1-based.
    int PortCount() const { return m_portCount; }

    // OK: commits, then writes the whole list (entries left empty are no
    // requests and are left out) and the settings. False on a fault.
    Fault Ok(SettingsStore& store);

private:
    void ShowChosen();

    std::vector<SysExRequest> m_list;
    SysExSettings m_settings;
    int m_portCount;
    int m_chosen = -1;
    std::string m_title, m_sysEx;
    bool m_changed = false;
};

}  // namespace kv
