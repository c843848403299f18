#pragma once
// The real dialogs of the editor window, each parented to it so that it appears above the
// always-on-top editor.
#include "Dialogs.h"

class QWidget;

// Answers every open message box with its unattended answer (UnattendedAnswer) and closes every
// other dialog, except the window keep: for a session that ends without a user.
void DismissOpenDialogs(const QWidget* keep);

class QtDialogService : public DialogService {
public:
    explicit QtDialogService(QWidget* owner) : m_owner(owner) {}
    MsgResult MsgBox(const MsgBoxRequest& request) override;
    void Popup(const QString& message, long milliseconds) override;
    std::optional<QColor> ChooseColor() override;
    void ShowPreview() override;

private:
    QWidget* m_owner;
};
