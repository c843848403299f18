#pragma once
// For the tests only: the editor window's private state (the armed tool, the gesture, the held
// item, the start-up bookkeeping), to read it or to set a case up.
#include "FrmMap.h"
#include "FrmMapState.h"

class FrmMapProbe {
public:
    static FrmMap::State& Of(FrmMap& w) { return *w.m_state; }
};
