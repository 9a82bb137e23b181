#pragma once
// What the user is told about a calendar export, in the same words in the desktop program and on the
// command line. Thread: any (plain function on values). Errors: none.

#include "uCalendarExport.h"

// A warning about the meetings left out for want of a date (empty when there are none) and the summary.
struct TCalendarExportReport {
    QString Warning;
    QString Summary;
};
TCalendarExportReport DescribeCalendarExport(const TCalendarExportResult& AResult, TDateTime AFrom, TDateTime AUntil,
                                             const QString& AFileName);
