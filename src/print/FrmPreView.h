#pragma once
class QWidget;
// Opens the print preview modally over its owner.
void FrmPreView_Show(QWidget* owner);
