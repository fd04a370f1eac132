#pragma once

#include <cstdint>

#include "transport/enginebinding.h"

namespace kv {

class CMidiDoc;
struct InputRemapForm;
struct MetronomeForm;
struct MidiLibrary;
struct PunchInForm;
struct RecordFilterForm;
struct Settings;

// What the recording options need of the engine binding: the program
// implements it over EngineBinding, tests record the calls.
class RecordOptionsEngine {
public:
    virtual ~RecordOptionsEngine() = default;
    virtual bool EngineBusy() const = 0;
    // The engine's entry points while connected; null otherwise.
    virtual const MidiLibrary* ConnectedLib() const = 0;
    // Connects and pushes the MIDI settings (thru among them); report: tell
    // the user when the connection fails.
    virtual void ApplyMidiSettings(bool report) = 0;
};

// Runs the dialogs modally over their forms; each returns true after OK,
// with the form holding what the user chose. The program implements it with
// the dialogs of transport/ui; tests answer from tables.
class RecordOptionsHost {
public:
    virtual ~RecordOptionsHost() = default;
    virtual bool RunRecordFilter(RecordFilterForm& form) = 0;
    virtual bool RunInputRemap(InputRemapForm& form) = 0;
    virtual bool RunMetronome(MetronomeForm& form) = 0;
    virtual bool RunPunchIn(PunchInForm& form) = 0;
};

// The recording options of the Transport menu: Thru, Record Filter, Input
// Remap, Metronome and Punch In. Deciding the items' state, running their
// dialogs through the host and applying what they changed.
class RecordOptions {
public:
    RecordOptions(Settings& settings, CMidiDoc& doc, RecordOptionsEngine& engine, RecordOptionsHost& host)
        : m_settings(settings), m_doc(doc), m_engine(engine), m_host(host)
    {
    }

    // Whether the command is one of these.
    static bool Handles(int32_t id);
    bool IsEnabled(int32_t id) const;
    bool IsChecked(int32_t id) const;
    // Runs the command when it is enabled; true when it ran (whatever the
    // user then chose).
    bool Execute(int32_t id);

    // The input remap for the current settings and track, handed to the
    // engine when connected. The program calls it at every connection and
    // whenever the current track changes.
    void ApplyRemap();

private:
    Settings& m_settings;
    CMidiDoc& m_doc;
    RecordOptionsEngine& m_engine;
    RecordOptionsHost& m_host;
};

// RecordOptionsEngine over the program's engine binding.
class BindingOptionsEngine : public RecordOptionsEngine {
public:
    explicit BindingOptionsEngine(EngineBinding& binding) : m_binding(binding) {}
    bool EngineBusy() const override { return m_binding.EngineBusy(); }
    const MidiLibrary* ConnectedLib() const override
    {
        return m_binding.Connected() ? m_binding.Lib() : nullptr;
    }
    void ApplyMidiSettings(bool report) override { m_binding.ApplyMidiSettings(report); }

private:
    EngineBinding& m_binding;
};

}  // namespace kv
