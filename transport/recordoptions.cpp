/*
 * Backs the Transport menu's recording items. Handles claims the five command ids, and IsEnabled
 * and IsChecked give their menu state. Execute checks again that the command is enabled, fills a
 * form from the settings or song and runs its dialog through the host. Only after OK does it store
 * the form and push the change to the engine or document.
 */
#include "transport/recordoptions.h"

#include "document/mididoc.h"
#include "settings/settings.h"
#include "transport/inputremap.h"
#include "transport/metronome.h"
#include "transport/punchin.h"
#include "transport/recordfilter.h"
#include "transport/transportcommands.h"

namespace kv {

bool RecordOptions::Handles(int32_t id)
{
    switch (id) {
        case kCmdThru:
        case kCmdRecordFilter:
        case kCmdInputRemap:
        case kCmdMetronome:
        case kCmdPunchIn:
            return true;
        default:
            return false;
    }
}

bool RecordOptions::IsEnabled(int32_t id) const
{
    switch (id) {
        case kCmdThru:
        case kCmdRecordFilter:
        case kCmdInputRemap:
            // These three are greyed out while the engine is busy; Metronome stays available at
            // all times.
            return !m_engine.EngineBusy();
        case kCmdMetronome:
            return true;
        case kCmdPunchIn:
            // Punch In also needs at least one track to list.
            return !m_engine.EngineBusy() && m_doc.song().trackCount > 0;
        default:
            return false;
    }
}

bool RecordOptions::IsChecked(int32_t id) const
{
    return id == kCmdThru && m_settings.thru;
}

bool RecordOptions::Execute(int32_t id)
{
    // A disabled command does nothing and returns false, so execution agrees with the menu state.
    if (!IsEnabled(id))
        return false;
    switch (id) {
        case kCmdThru:
            m_settings.thru = !m_settings.thru;
            // Pushes the toggled thru setting to the engine and reports a connection that fails.
            m_engine.ApplyMidiSettings(true);
            return true;
        case kCmdRecordFilter: {
            RecordFilterForm form = RecordFilterForm::FromSettings(m_settings);
            if (m_host.RunRecordFilter(form))
                form.Store(m_settings);
            return true;
        }
        case kCmdInputRemap: {
            InputRemapForm form = InputRemapForm::FromSettings(m_settings);
            if (m_host.RunInputRemap(form)) {
                form.Store(m_settings);
                ApplyRemap();
            }
            return true;
        }
        case kCmdMetronome: {
            MetronomeForm form = MetronomeForm::FromSettings(m_settings);
            if (m_host.RunMetronome(form)) {
                form.Store(m_settings);
                // ConnectedLib is null while the engine is not connected.
                ApplyMetronome(m_engine.ConnectedLib(), m_settings);
            }
            return true;
        }
        case kCmdPunchIn: {
            PunchInForm form = PunchInForm::FromSong(m_doc.song());
            if (m_host.RunPunchIn(form))
                ApplyPunchIn(m_doc, form);
            return true;
        }
        default:
            return false;
    }
}

void RecordOptions::ApplyRemap()
{
    ApplyInputRemap(m_engine.ConnectedLib(), BuildInputRemap(m_settings, m_doc.song()));
}

}  // namespace kv
