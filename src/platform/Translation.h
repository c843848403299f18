#pragma once
// Qt's own texts (the colour dialog, the text box's context menu, standard buttons) in Korean,
// like the rest of the program.
// Installs Qt's Korean translation once, from the folder of Qt's translations; false when it is
// not installed there (Qt's texts then stay English).
bool InstallQtTranslation();
