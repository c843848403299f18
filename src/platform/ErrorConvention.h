#pragma once
// The editor's error convention: run a handler; on any error show
// "오류 번호 : n\n\r오류 내용 : text" (OK only, no icon, title "Plandra"), set
// "환경설정"/"OccurErr" = "1", and end the handler without undoing what it did.
#include "PlandraError.h"

#include <exception>
#include <new>

void ReportError(long number, const QString& description);

// Returns false when the handler ended on an error.
template <class F> bool ErrorConvention(F&& handler) {
    try {
        handler();
        return true;
    } catch (const PlandraError& e) {
        ReportError(e.Number(), e.Description());
    } catch (const std::bad_alloc&) {
        ReportError(static_cast<long>(ErrNo::OutOfMemory), ErrDescription(ErrNo::OutOfMemory));
    } catch (const std::exception& e) {
        ReportError(static_cast<long>(ErrNo::InvalidCall), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// Runs a step and ignores its error: for procedures that skip a failing step and go on.
template <class F> void SkipOnError(F&& step) {
    try {
        step();
    } catch (const std::exception&) {
    }
}
