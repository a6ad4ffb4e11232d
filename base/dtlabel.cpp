/*
 * Publishes the date/time label settings and defines their setters, the starting defaults and a
 * silent copy. Five setters return early when the value is unchanged, while SetTimeFormat and
 * SetDateOrder notify on every call. SetDefaults and CopySettings write the fields directly and
 * call nothing, so OnChange stays quiet and the owner chooses when to report.
 */
#include "base/dtlabel.h"

namespace plotvane {

PLOTVANE_DEFINE_CLASS(TDTLabel, TPersistent)

void TDTLabel::RegisterPublished(TClassBuilder<TDTLabel>& b) {
    b.Enum("TimeFormat", TTimeFormatInfo(), &TDTLabel::TimeFormat, &TDTLabel::SetTimeFormat);
    b.Char("DateSeparator", &TDTLabel::DateSeparator, &TDTLabel::SetDateSeparator);
    b.Char("TimeSeparator", &TDTLabel::TimeSeparator, &TDTLabel::SetTimeSeparator);
    b.Enum("YearLength", TYearLengthInfo(), &TDTLabel::YearLength, &TDTLabel::SetYearLength);
    b.Bool("MonthName", &TDTLabel::MonthName, &TDTLabel::SetMonthName);
    b.Enum("DateOrder", TDateOrderInfo(), &TDTLabel::DateOrder, &TDTLabel::SetDateOrder);
    b.Enum("DateForTime", TDateForTimeInfo(), &TDTLabel::DateForTime, &TDTLabel::SetDateForTime);
    b.Event("OnChange", &TDTLabel::OnChange);
}

// No equality check here, so setting the same time format or date order twice fires OnChange
// twice.
void TDTLabel::SetTimeFormat(TTimeFormat v) { FTimeFormat = v; Changed(); }
void TDTLabel::SetDateOrder(TDateOrder v) { FDateOrder = v; Changed(); }

void TDTLabel::SetDateSeparator(char v) {
    // An equal value returns before Changed, so rewriting a separator with the one it already has
    // notifies no one.
    if (v == FDateSeparator) return;
    FDateSeparator = v;
    Changed();
}
void TDTLabel::SetTimeSeparator(char v) {
    if (v == FTimeSeparator) return;
    FTimeSeparator = v;
    Changed();
}
void TDTLabel::SetYearLength(TYearLength v) {
    if (v == FYearLength) return;
    FYearLength = v;
    Changed();
}
void TDTLabel::SetMonthName(bool v) {
    if (v == FMonthName) return;
    FMonthName = v;
    Changed();
}
void TDTLabel::SetDateForTime(TDateForTime v) {
    if (v == FDateForTime) return;
    FDateForTime = v;
    Changed();
}

// Writes every field, including the separators a new label holds as zero, and fires no event.
void TDTLabel::SetDefaults() {
    FTimeFormat = tfHHMMSS;
    FDateSeparator = '-';
    FTimeSeparator = ':';
    FYearLength = ylYYYY;
    FMonthName = true;
    FDateForTime = dtOnePerDay;
    FDateOrder = doDDMMYY;
}

void TDTLabel::CopySettings(const TDTLabel& from) {
    FTimeFormat = from.FTimeFormat;
    FDateSeparator = from.FDateSeparator;
    FTimeSeparator = from.FTimeSeparator;
    FYearLength = from.FYearLength;
    FMonthName = from.FMonthName;
    FDateOrder = from.FDateOrder;
    FDateForTime = from.FDateForTime;
}

}  // namespace plotvane
