#pragma once

#include <functional>

#include "song/timemaps.h"
#include "transport/recordoptions.h"

class QWidget;

namespace kv {

// The recording options' dialogs, shown modally over parent. params gives
// the song's time format for the punch times at the time the dialog opens.
class QtRecordOptionsHost : public RecordOptionsHost {
public:
    QtRecordOptionsHost(QWidget* parent, std::function<TimeParams()> params)
        : m_parent(parent), m_params(std::move(params))
    {
    }

    bool RunRecordFilter(RecordFilterForm& form) override;
    bool RunInputRemap(InputRemapForm& form) override;
    bool RunMetronome(MetronomeForm& form) override;
    bool RunPunchIn(PunchInForm& form) override;

private:
    QWidget* m_parent;
    std::function<TimeParams()> m_params;
};

}  // namespace kv
