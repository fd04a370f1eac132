/*
 * Keeps the instruments the ROL import found, with a field for the selected one's program,
 * converting between stored programs 0..127 and shown numbers offset by the patch base.
 */
#include "trackops/rolpatchform.h"

#include <utility>

namespace kv {

RolPatchForm::RolPatchForm(std::vector<RolInstrument> instruments, int32_t patchBase)
    : m_instruments(std::move(instruments)),
      m_base(patchBase),
      m_program{patchBase, patchBase, 127 + patchBase}
{
    // Selects the first instrument, or none with the field disabled when the list is empty.
    Select(0);
}

std::string RolPatchForm::EntryText(int entry) const
{
    if (entry < 0 || entry >= EntryCount())
        return {};
    const RolInstrument& r = m_instruments[size_t(entry)];
    return r.name + "\t" + std::to_string(ShownProgram(r.program, m_base));
}

void RolPatchForm::Select(int entry)
{
    m_selected = entry >= 0 && entry < EntryCount() ? entry : -1;
    m_program.enabled = m_selected >= 0;
    if (m_selected >= 0)
        m_program.Set(ShownProgram(m_instruments[size_t(m_selected)].program, m_base));
}

void RolPatchForm::SetProgram(int64_t shown)
{
    if (m_selected < 0)
        return;
    RolInstrument& r = m_instruments[size_t(m_selected)];
    // The typed number is stored less the base and then shown again from the stored value: with
    // base 1, typing 5 stores 4.
    r.program = TypedProgram(shown, m_base);
    m_program.Set(ShownProgram(r.program, m_base));
}

}  // namespace kv
