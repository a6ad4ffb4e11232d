#pragma once
#include "base/enums.h"
#include "platform/classes.h"

namespace plotvane {

// How date/time tick labels are written. A new one holds zeros; its owner sets it up at once
// with SetDefaults.
class TDTLabel : public TPersistent {
    PLOTVANE_CLASS(TDTLabel)
public:
    TTimeFormat TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(TTimeFormat v);
    char DateSeparator() const { return FDateSeparator; }
    void SetDateSeparator(char v);
    char TimeSeparator() const { return FTimeSeparator; }
    void SetTimeSeparator(char v);
    TYearLength YearLength() const { return FYearLength; }
    void SetYearLength(TYearLength v);
    bool MonthName() const { return FMonthName; }
    void SetMonthName(bool v);
    TDateOrder DateOrder() const { return FDateOrder; }
    void SetDateOrder(TDateOrder v);
    TDateForTime DateForTime() const { return FDateForTime; }
    void SetDateForTime(TDateForTime v);
    TNotifyEvent OnChange;

    // The settings every owner starts from: 24-hour time with ':', dates day first with '-',
    // four-digit years, month names, the date once a day.
    void SetDefaults();
    // Copies the settings without notifying; the owner reports the change once.
    void CopySettings(const TDTLabel& from);
    void Changed() { if (OnChange) OnChange(this); }

private:
    TTimeFormat FTimeFormat = tfHHMMSS;
    char FDateSeparator = 0;
    char FTimeSeparator = 0;
    TYearLength FYearLength = ylNone;
    bool FMonthName = false;
    TDateOrder FDateOrder = doMMDDYY;
    TDateForTime FDateForTime = dtNone;
};

}  // namespace plotvane
