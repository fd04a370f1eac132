#pragma once

#include <optional>
#include <string>
#include <vector>

#include "windows/songwindow.h"

namespace kv {

class Messages;

// What the track list asks of the program and of its skin.
class TrkListHost {
public:
    virtual ~TrkListHost() = default;
    // Rows, cells or the selection changed: draw again.
    virtual void Redraw() = 0;
    // Show the edit field over the cell with this text and limit, all of it
    // selected and focused.
    virtual void BeginEdit(int row, int column, const std::string& text, int limit) = 0;
    virtual void OpenSelectPatch(int port, int channel, int program, int bank) = 0;
    // Activate or open an event list that follows the current track.
    virtual void OpenEventList() = 0;
    // The transport's Play/Stop.
    virtual void PlayStop() = 0;
    virtual std::string PatchText(int port, int channel, int program, int bank) const = 0;
    // The patch-name set of a port and channel (-1 for none).
    virtual int PatchSetOf(int port, int channel) const = 0;
    virtual int OutputPortCount() const = 0;
    virtual void SendPatch(int port, int channel, int program, int bank) = 0;
    // The selected tracks as a Standard MIDI File on the clipboard; false
    // (after its message) when it could not be put there.
    virtual bool CopyTracks() = 0;
    // The clipboard's tracks into the song at the current track.
    virtual void PasteTracks() = 0;
};

// The track list: one row per track and one for the next, empty track;
// nine columns; the selection of tracks; editing names, channels, ports and
// patches in place; mute, solo and punch; whole-track Cut, Copy, Paste,
// Clear, Delete and New Track. The skin draws its cells and passes keys and
// clicks here; everything it decides is here.
class CTrkList : public SongWindow {
public:
    CTrkList(CMidiDoc& doc, Messages& messages, int patchBase);

    void SetHost(TrkListHost* host) { m_host = host; }
    void SetPatchBase(int patchBase) { m_patchBase = patchBase; }

    int RowCount() const;
    int CaretRow() const { return m_caret; }
    int CurrentColumn() const { return m_column; }
    bool AddMode() const { return m_addMode; }
    bool RowSelected(int row) const;
    std::string CellText(int row, int column) const;
    std::string Subject() const override { return "Track List"; }

    // --- keys and mouse, as the list receives them ---------------------------
    enum class Key { kTab, kRight, kLeft, kEnter, kInsert, kDelete, kShiftF8, kSpace };
    void OnKey(Key key);
    // A character 33..126 typed in the list. True when it goes on to the
    // edit field (typing replaces the cell's text).
    bool OnChar(char c);
    // A press on a cell: its column becomes current (the selection is the
    // list's, then given to SelectRows).
    void PressCell(int column);
    void DoubleClick() { ActOnCell(0); }
    // The list's selection after the user changed it.
    void SelectRows(const std::vector<int>& rows, int caret);
    // The caret moved without the selection (add mode).
    void MoveCaret(int row);
    // The list gained or lost the focus, or lost the mouse.
    void EndAddMode() { m_addMode = false; }

    // Acts on the current cell: code 0 (double click), 13 (Enter) or the
    // character typed.
    void ActOnCell(int code);
    // The edit field was hidden with its text changed.
    void ApplyEdit(int column, const std::string& text);
    // Select Patch returned a patch.
    void ChangePatch(int program, int bank);

    // --- commands ------------------------------------------------------------
    void OfferContext(ActiveContext& context) const override;
    void RunContextCommand(int32_t id) override;
    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;

protected:
    void OnHint(const CNotify& hint) override;

private:
    void Rebuild();
    void Redraw();
    // The patch checks; false after message 249, 250 or 251.
    bool PatchChecks();
    int EditTrack() const;
    void ApplyToTrack(int track, int column, const std::string& text);

    Messages& m_messages;
    TrkListHost* m_host = nullptr;
    int m_patchBase;
    int m_caret = 0;
    int m_column = 0;
    bool m_addMode = false;
};

}  // namespace kv
