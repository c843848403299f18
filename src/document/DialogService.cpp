#include "DialogService.h"

#include "FrmPreView.h"
#include "frmMsgBox.h"

#include <QColorDialog>
#include <QMessageBox>
#include <QPushButton>

MsgResult QtDialogService::MsgBox(const MsgBoxRequest& r) {
    QMessageBox box(m_owner);
    box.setWindowTitle(r.title);
    box.setText(r.text);
    box.setTextFormat(Qt::PlainText);
    switch (r.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    if (r.buttons == MsgButtons::OkOnly) {
        QPushButton* ok = box.addButton(QStringLiteral("확인"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        box.exec();
        return MsgResult::Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("예(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("아니요(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(r.defaultButton == MsgResult::No ? no : yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
}

void QtDialogService::Popup(const QString& message, long milliseconds) {
    frmMsgBox popup(m_owner);
    popup.InitForm(message, milliseconds);
    popup.exec();
}

std::optional<QColor> QtDialogService::ChooseColor() {
    // The custom slots start white every time; what the user defines there is not kept.
    for (int i = 0; i < QColorDialog::customCount(); ++i)
        QColorDialog::setCustomColor(i, Qt::white);
    QColorDialog dialog(m_owner);
    dialog.setOption(QColorDialog::DontUseNativeDialog, false);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedColor();
}

void QtDialogService::ShowPreview() {
    FrmPreView_Show(m_owner);
}
