#pragma once

#include "windows/commandrouter.h"

namespace kv {

class CMidiDoc;

// The document's commands, second in line after the active song window:
// Undo, enabled while the journal has a step to undo.
class DocumentCommands : public CommandHandler {
public:
    explicit DocumentCommands(CMidiDoc& doc) : m_doc(doc) {}
    std::optional<CommandState> QueryCommand(int32_t id) override;
    void RunCommand(int32_t id) override;

private:
    CMidiDoc& m_doc;
};

}  // namespace kv
