/*
 * Keeps the Track Transform dialog's values from opening to OK. The constructor seeds them from
 * the remembered TrackMenuState. The two adding fields take their range from RangeOf and their
 * text form from the current choice, so changing the choice resets them. Typed texts are parsed in
 * the choice's form and their validity is recorded for CanAccept, and Params packs the fields for
 * RunTransform.
 */
#include "trackops/transformform.h"

#include <algorithm>

#include "controls/spinlogic.h"
#include "trackops/controllernames.h"
#include "trackops/transform.h"

namespace kv {
namespace {

struct AddRange {
    int32_t lo;
    int32_t hi;
};

AddRange RangeOf(TransformWhat what)
{
    switch (what) {
        case TransformWhat::kBend:
            // Covers a bend's full offset from centre, -8192..8191.
            return {-8192, 8191};
        case TransformWhat::kTempo:
            // Spans the tempo row's whole 800..35000 range in either direction.
            return {-35000, 35000};
        case TransformWhat::kTime:
        case TransformWhat::kLength:
            return {-999999, 999999};
        default:
            return {-127, 127};
    }
}

bool IsLength(TransformWhat what)
{
    return what == TransformWhat::kTime || what == TransformWhat::kLength;
}

}  // namespace

TransformForm::TransformForm(const TrackMenuState& state, const TimeParams& p)
    : m_time(p),
      m_what(state.transform.what),
      m_controller(std::clamp(state.transform.controller, 0, 127)),
      m_region(state.lastRegion)
{
    m_add[kAdd].value = state.transform.add;
    m_add[kFinalAdd].value = state.transform.finalAdd;
    ApplyRange();
    m_multiply.SetRange(-kTransformFactorLimit, kTransformFactorLimit);
    m_multiply.Set(state.transform.multiply);
    m_divide.SetRange(1, kTransformFactorLimit);
    m_divide.Set(state.transform.divide);
}

std::string_view TransformForm::WhatText(int what)
{
    return TransformWhatText(what);
}

void TransformForm::ApplyRange()
{
    const AddRange r = RangeOf(m_what);
    for (NumberField& f : m_add)
        f.SetRange(r.lo, r.hi);
}

void TransformForm::SetWhat(TransformWhat what)
{
    // Choosing the current choice again returns early and keeps the values entered under it.
    if (int(what) < 0 || int(what) >= kTransformWhatCount || what == m_what)
        return;
    m_what = what;
    for (int i = 0; i < 2; ++i) {
        m_add[i].value = 0;
        // A text left invalid under the old choice no longer blocks OK once the field is reset.
        m_addValid[i] = true;
    }
    ApplyRange();
}

std::string TransformForm::ControllerText(int n)
{
    return ControllerEntry(n);
}

void TransformForm::SetController(int n)
{
    if (n >= 0 && n < 128)
        m_controller = n;
}

std::string_view TransformForm::ControllerLabel() const
{
    return ControllerEnabled() ? "&Controller:" : "";
}

void TransformForm::SetAdd(AddField which, int64_t value)
{
    m_add[which].Set(value);
    m_addValid[which] = true;
}

std::string TransformForm::AddText(AddField which) const
{
    const int32_t v = m_add[which].value;
    if (m_what == TransformWhat::kTempo)
        return FormatTempoText(v);
    if (IsLength(m_what))
        return FormatLengthText(m_time, v);
    return std::to_string(v);
}

std::optional<int64_t> TransformForm::ParseAddText(std::string_view text) const
{
    if (m_what == TransformWhat::kTempo)
        return ParseTempoText(text);
    if (IsLength(m_what))
        return ParseLengthText(m_time, text);
    if (const std::optional<int32_t> n = ParseSpinNumber(text))
        return *n;
    return std::nullopt;
}

bool TransformForm::SetAddText(AddField which, std::string_view text)
{
    const std::optional<int64_t> value = ParseAddText(text);
    // An unreadable text marks the field invalid but leaves its previous value in place.
    m_addValid[which] = value.has_value();
    if (value)
        m_add[which].Set(*value);
    return value.has_value();
}

void TransformForm::StepAdd(AddField which, int arrows, bool fine)
{
    // For tempo a plain step is 100 hundredths: 12050 with two arrows becomes 12250, while fine
    // steps give 12052.
    const int64_t unit = m_what == TransformWhat::kTempo && !fine ? 100 : 1;
    // Going through SetAdd also clears an invalid mark.
    SetAdd(which, int64_t(m_add[which].value) + unit * arrows);
}

TransformParams TransformForm::Params() const
{
    TransformParams p;
    p.what = m_what;
    p.controller = m_controller;
    p.add = m_add[kAdd].value;
    p.multiply = m_multiply.value;
    p.divide = m_divide.value;
    p.finalAdd = m_add[kFinalAdd].value;
    return p;
}

}  // namespace kv
