/*
 * Test doubles for the librarian's engine and timer. FakeEngine appends one text line per call to
 * log, so a test can compare the exact call order, and returns the scripted available, beginError
 * and captured values. FakeTimer records each Start with its delay and returns works.
 */
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sysex/librarian.h"

namespace kv::test {

// Logs every call in order; answers as scripted.
class FakeEngine : public LibrarianEngine {
public:
    bool Attach() override { return Log("attach"), available; }
    void Detach() override { Log("detach"); }
    // The busy flag is recorded, not logged, so tests check it apart from the call order.
    void SetBusy(bool b) override { busy = b; }
    void SelectPort(int port) override { Log("port " + std::to_string(port)); }
    int32_t BeginCapture(bool intoBuffer) override
    {
        Log(intoBuffer ? "capture" : "transfer");
        return beginError;
    }
    int32_t EndCapture(std::string*) override { return Log("end"), 0; }
    size_t CapturedCount() override { return captured; }
    int32_t Send(const uint8_t* data, size_t count, std::string*) override
    {
        // The line carries the message length, with " not F0" appended when the first byte sent is
        // not 0xF0.
        Log("send " + std::to_string(count) + (data[0] == 0xF0 ? "" : " not F0"));
        return 0;
    }
    void Log(const std::string& s) { log.push_back(s); }

    std::vector<std::string> log;
    bool available = true;
    bool busy = false;
    int32_t beginError = 0;
    size_t captured = 0;
};

class FakeTimer : public LibrarianTimer {
public:
    bool Start(Id id, uint32_t ms) override
    {
        started.push_back({id, ms});
        return works;
    }
    bool Kill(Id) override { return true; }
    std::vector<std::pair<Id, uint32_t>> started;
    bool works = true;
};

}  // namespace kv::test
