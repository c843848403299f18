// The editor program: one window, and the program lives exactly as long as it.
#include "Fonts.h"
#include "FrmMap.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Plandra"));
    QCoreApplication::setApplicationName(QStringLiteral("약도"));
    RegisterFontSubstitutes();
    app.setFont(QFont(QStringLiteral("굴림"), 9));

    FrmMap window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.Form_Load();
    window.show();
    window.activateWindow();
    return app.exec();
}
