#include "FrmPreView.h"

void FrmPreView_Show(QWidget*) {}
