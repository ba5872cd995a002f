// The parameter record of one sizing job and the labels of its slots.
#pragma once

inline constexpr int kRecordSlots = 66;
inline constexpr int kRecordBytes = kRecordSlots * 4;  // 264, the medium file's size

// A record of the calculation: one value per slot.
using Record = float[kRecordSlots];

// The record: inputs, derived values, results and heading slots, by index.
extern float ISX[kRecordSlots];
// The record as it stands at program start.
extern const float ISX_INITIAL[kRecordSlots];
// PRP[i] labels ISX[i] (CP866 text); PRP[66] is null and ends the table.
extern const char* const PRP[kRecordSlots + 1];
