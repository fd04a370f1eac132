/*
 * Converts between the stored record filter mask and the dialog's per-kind boxes: a set bit keeps
 * a kind out, and a mark on a box records it.
 */
#include "transport/recordfilter.h"

#include "settings/settings.h"

namespace kv {

int32_t EffectiveRecordFilter(int32_t recFltr)
{
    // Only 0..254 pass as they are; 255, -1 or 300 all read as kDefaultRecordFilter.
    if (recFltr < 0 || recFltr >= 255)
        return kDefaultRecordFilter;
    return recFltr;
}

RecordFilterForm RecordFilterForm::FromSettings(const Settings& settings)
{
    RecordFilterForm form;
    const int32_t mask = EffectiveRecordFilter(settings.recFltr);
    for (int kind = 0; kind < kFilterKindCount; ++kind)
        form.recorded[kind] = (mask & RecordFilterBit(kind)) == 0;
    form.sysEx = settings.sysExcl;
    return form;
}

int32_t RecordFilterForm::Mask() const
{
    // Each kind has a distinct bit, so adding works like OR: with only pitch bend left unmarked,
    // the mask is 64.
    int32_t mask = 0;
    for (int kind = 0; kind < kFilterKindCount; ++kind)
        if (!recorded[kind])
            mask += RecordFilterBit(kind);
    return mask;
}

void RecordFilterForm::Store(Settings& settings) const
{
    settings.recFltr = Mask();
    settings.sysExcl = sysEx;
}

}  // namespace kv
