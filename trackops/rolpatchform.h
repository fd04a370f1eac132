#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/rolimport.h"
#include "trackops/formfield.h"

namespace kv {

// The rules of the "ROL Patch Assignments" dialog without a window: the
// instruments the import found, each with its program, and the "&Patch
// Number:" field of the selected one, shown and typed from "PatchBse".
class RolPatchForm {
public:
    static constexpr const char* kTitle = "ROL Patch Assignments";

    RolPatchForm(std::vector<RolInstrument> instruments, int32_t patchBase);

    int EntryCount() const { return int(m_instruments.size()); }
    // "name", a tab, the program as shown.
    std::string EntryText(int entry) const;
    // The selected entry (the first at the start); -1 when there is none.
    int Selected() const { return m_selected; }
    void Select(int entry);
    // The field: the selected entry's program as shown, patchBase ..
    // 127 + patchBase; disabled without a selection.
    const NumberField& Program() const { return m_program; }
    // Leaving the field: the typed number minus the base, within 0..127,
    // goes to the selected entry.
    void SetProgram(int64_t shown);

    const std::vector<RolInstrument>& Instruments() const { return m_instruments; }

private:
    std::vector<RolInstrument> m_instruments;
    int32_t m_base;
    int m_selected = -1;
    NumberField m_program;
};

}  // namespace kv
